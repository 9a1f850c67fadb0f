// What the page keys redraw: the view's place (top line, column offset) and the attribute the full
// redraw starts from, as the viewer's rules give them from the view it waits in. PgDn, PgUp and End
// keep the top line within the last top line, Home takes the text's leading colour code, and F1 to
// F10 go to the next label marker of their label (label_jumps.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <tuple>

#include "screens/label_jumps.h"

namespace screens {

struct redraw_place {
  int top_line = 0;
  int column_offset = 0;
  std::uint8_t attribute = 0;  // current attribute: of the view waiting, or the redraw's start
  auto operator<=>(const redraw_place&) const = default;
};

class redraw_places {
 public:
  redraw_places(std::span<const std::uint8_t> text, std::span<const std::uint16_t> line_table);

  // The redraw that page key `key` (an index in page_keys) makes from `view`; none when it
  // repaints nothing (PgUp on the first line).
  std::optional<redraw_place> after_key(std::size_t key, redraw_place view) const;

 private:
  int clamp_top(int top) const;

  label_jumps labels_;
  int entry_count_;
  std::optional<std::uint8_t> leading_attribute_;
};

}  // namespace screens
