// A copy of the PC's text screen, page 0: every cell's character and attribute, and the cursor.
// The picture formats and the document page all draw from this.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/machine.h"

namespace screens {

inline constexpr int rows = pc::screen_rows;
inline constexpr int columns = pc::screen_columns;

struct text_screen {
  std::array<std::uint8_t, rows * columns> characters{};
  std::array<std::uint8_t, rows * columns> attributes{};
  int cursor_row = 0;
  int cursor_column = 0;

  std::uint8_t character(int row, int column) const { return characters[row * columns + column]; }
  std::uint8_t attribute(int row, int column) const { return attributes[row * columns + column]; }
  bool operator==(const text_screen&) const = default;
};

text_screen read_screen(const pc::machine& m);

// How blinking cells and the cursor are drawn.
struct picture_options {
  bool no_blink = false;  // bit 7 as a bright background, as a VGA with blinking switched off
  bool cursor = false;    // draw the cursor at its place
  int scale = 1;          // PNG only: pixels per font pixel
};

}  // namespace screens
