// Drawing the PC's 80 x 25 text screen onto the terminal, or, on a terminal too small for it, a
// message saying so.
#pragma once

#include <cstdint>
#include <span>

#include "platform/terminal/colour_pairs.h"

namespace terminal {

// The character a screen byte is drawn as: its code page 437 glyph, with 0x00 as a blank.
char32_t drawn_character(std::uint8_t byte);

class screen_drawing {
 public:
  explicit screen_drawing(const colour_pairs& colours) : colours_(colours) {}

  // Draws 80 x 25 cells (character byte, attribute byte each, row by row) at the top left, puts
  // the terminal cursor on row, column (hidden when that lies off the screen) and refreshes. On a
  // terminal smaller than 80 x 25 it shows the size message instead. Returns whether the screen
  // itself was shown.
  bool draw(std::span<const std::uint8_t> cells, int cursor_row, int cursor_column);

 private:
  void show_cursor(bool visible);
  void draw_size_message(int columns, int rows);

  const colour_pairs& colours_;
  int cursor_shown_ = -1;
  bool message_shown_ = false;
};

}  // namespace terminal
