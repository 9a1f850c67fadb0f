// A document's screens as its program paints them: from the first screen, every screen that PgDn,
// PgUp, Home, End and F1 to F10 reach, collected until no new one appears. A screen is known by the
// viewer's state (top line, column offset, current attribute) together with what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "screens/text_screen.h"

namespace screens {

// The keys the collection follows, in this order in every screen's table.
inline constexpr std::array<const char*, 14> page_keys = {
    "PgDn", "PgUp", "Home", "End", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};

struct document_screen {
  text_screen screen;
  std::array<int, page_keys.size()> next{};  // the screen each page key leads to
  std::vector<std::uint16_t> keys;           // the shortest way here from the first screen
};

// The program did not wait for a key where it should have: it ended, faulted or spent its budget.
class collection_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct collect_options {
  // A label key whose place and attribute an earlier label key already reached for real is taken
  // to reach the same screen; off, every key of every screen runs.
  bool label_jumps_from_markers = true;
};

// Runs the program file (one of this viewer's, already checked) for every screen and key, from
// the machine saved at that screen. Screen 0 is the first screen.
std::vector<document_screen> collect_screens(std::span<const std::uint8_t> program_file,
                                             const collect_options& options = {});

}  // namespace screens
