// Drawing the PC's 80 x 25 text screen onto the terminal: whole and centred on a larger terminal,
// without the title row on one of 24 rows, or, on a terminal too small for that, a message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/terminal/colour_pairs.h"

namespace terminal {

// The character a screen byte is drawn as: its code page 437 glyph, with 0x00 as a blank.
char32_t drawn_character(std::uint8_t byte);

// Where the PC screen goes on a terminal: PC rows first_row to 24 are shown from terminal row top,
// column left.
struct screen_placement {
  int first_row = 0;
  int top = 0;
  int left = 0;
  bool operator==(const screen_placement&) const = default;
};

// 80 x 25 or more: the whole screen, centred. 80 x 24 (and wider): rows 1 to 24, the text window
// and the status row, without the title row. Smaller: none.
std::optional<screen_placement> place_screen(int columns, int rows);

class screen_drawing {
 public:
  explicit screen_drawing(const colour_pairs& colours) : colours_(colours) {}

  // Draws 80 x 25 cells (character byte, attribute byte each, row by row) where place_screen puts
  // them, the rest of the terminal blank in its default colours, puts the terminal cursor on row,
  // column (hidden when that is not shown) and refreshes. On a terminal too small it shows the size
  // message instead. Returns whether the screen itself was shown.
  bool draw(std::span<const std::uint8_t> cells, int cursor_row, int cursor_column);

 private:
  void show_cursor(bool visible);
  void draw_size_message(int columns, int rows);

  const colour_pairs& colours_;
  int cursor_shown_ = -1;
  // What the last frame showed: the placement, or none for the message (or before the first).
  std::optional<screen_placement> placed_;
  int drawn_columns_ = -1, drawn_rows_ = -1;
};

}  // namespace terminal
