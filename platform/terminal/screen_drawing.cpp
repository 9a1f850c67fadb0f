// One frame per call; ncurses sends only what changed since the last one.
#include "platform/terminal/screen_drawing.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>

#include "cp437/cp437.h"
#include "platform/pc/machine.h"

namespace terminal {
namespace {

// The title row is the one a terminal of 24 rows does without: the text window and the status
// row are what the reader works with.
constexpr int smallest_rows = pc::screen_rows - 1;

void put_line_clipped(int row, const char* text, int width) {
  mvaddnstr(row, 0, text, std::max(width, 0));
}

}  // namespace

char32_t drawn_character(std::uint8_t byte) { return cp437::glyph(byte); }

std::optional<screen_placement> place_screen(int columns, int rows) {
  if (columns < pc::screen_columns || rows < smallest_rows) return std::nullopt;
  screen_placement p;
  p.left = (columns - pc::screen_columns) / 2;
  if (rows < pc::screen_rows)
    p.first_row = pc::screen_rows - rows;
  else
    p.top = (rows - pc::screen_rows) / 2;
  return p;
}

void screen_drawing::show_cursor(bool visible) {
  if (cursor_shown_ == static_cast<int>(visible)) return;
  curs_set(visible ? 1 : 0);
  cursor_shown_ = visible;
}

void screen_drawing::draw_size_message(int columns, int rows) {
  attrset(A_NORMAL);
  bkgdset(' ');
  erase();
  char line[96];
  std::snprintf(line, sizeof line, "FOLIANT needs %d x %d; this terminal is %d x %d",
                pc::screen_columns, smallest_rows, columns, rows);
  put_line_clipped(0, line, columns);
  if (rows > 1)
    put_line_clipped(1, "Make the window larger; keys still go to the program.", columns);
  show_cursor(false);
  refresh();
}

bool screen_drawing::draw(std::span<const std::uint8_t> cells, int cursor_row, int cursor_column) {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  std::optional<screen_placement> placement = place_screen(columns, rows);
  bool same_frame = placement == placed_ && columns == drawn_columns_ && rows == drawn_rows_;
  placed_ = placement;
  drawn_columns_ = columns;
  drawn_rows_ = rows;
  if (!placement) {
    draw_size_message(columns, rows);
    return false;
  }
  const screen_placement& p = *placement;
  if (!same_frame) {
    // The area around the screen in the terminal's own colours.
    attrset(A_NORMAL);
    bkgdset(' ');
    erase();
  }
  for (int r = p.first_row; r < pc::screen_rows; ++r) {
    for (int c = 0; c < pc::screen_columns; ++c) {
      std::size_t at = static_cast<std::size_t>(r * pc::screen_columns + c) * 2;
      const cell_look& look = colours_.look(cells[at + 1]);
      wchar_t text[2] = {static_cast<wchar_t>(drawn_character(cells[at])), L'\0'};
      cchar_t cell;
      int pair = look.pair;
      setcchar(&cell, text, look.attributes, 0, &pair);
      mvadd_wch(p.top + r - p.first_row, p.left + c, &cell);
    }
  }
  bool cursor_shown = cursor_row >= p.first_row && cursor_row < pc::screen_rows &&
                      cursor_column >= 0 && cursor_column < pc::screen_columns;
  show_cursor(cursor_shown);
  if (cursor_shown) move(p.top + cursor_row - p.first_row, p.left + cursor_column);
  refresh();
  return true;
}

}  // namespace terminal
