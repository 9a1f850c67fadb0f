// A document's screens as its program paints them: from the first screen, every screen that PgDn,
// PgUp, Home, End and F1 to F10 reach, collected until no new one appears; then the screens that F
// shows when it finds a line or finds nothing, and every screen the page keys reach from those. A
// screen is known by the viewer's state (top line, column offset, current attribute) together with
// what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "screens/page_keys.h"
#include "screens/text_screen.h"

namespace screens {

struct document_screen {
  text_screen screen;
  int top_line = 0;  // the view the program waits in on this screen
  int column_offset = 0;
  std::uint8_t attribute = 0;  // current attribute
  std::array<int, page_keys.size()>
      next{};  // the screen each page key leads to, in page_keys order
  int found_nothing =
      0;  // the screen F shows when it finds nothing (or is given too short an entry)
  // The shortest way here from the first screen by page keys; empty, with `by_search` set, for a
  // screen that only a search reaches.
  std::vector<std::uint16_t> keys;
  bool by_search = false;
};

struct document_screens {
  std::vector<document_screen> screens;  // those not by_search first; screen 0 is the first
  // By the current attribute F starts from, the screen it shows on finding each text line.
  std::map<std::uint8_t, std::vector<int>> found;
};

// The program did not wait for a key where it should have: it ended, faulted or spent its budget.
class collection_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct collect_options {
  // A key whose redraw (the view's place and the attribute it starts from, redraw_places.h) was
  // already made for real is taken to show the same screen; off, every key of every screen runs.
  bool known_redraws = true;
  // The screens F shows on finding a line, in every start attribute, made from one probe painted
  // from that line in an attribute nothing else shows (attribute_variants.h); off, each is
  // painted. Only with known_redraws.
  bool attribute_variants = true;
  // Also the screens F shows, and those the page keys reach from them.
  bool search_screens = true;
};

// Runs the program file (one of this viewer's, already checked) for every screen and key, from
// the machine saved at that screen.
document_screens collect_screens(std::span<const std::uint8_t> program_file,
                                 const collect_options& options = {});

}  // namespace screens
