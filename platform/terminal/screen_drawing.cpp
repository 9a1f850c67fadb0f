// One frame per call; ncurses sends only what changed since the last one.
#include "platform/terminal/screen_drawing.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>

#include "cp437/cp437.h"
#include "platform/pc/machine.h"

namespace terminal {
namespace {

void put_line_clipped(int row, const char* text, int width) {
  mvaddnstr(row, 0, text, std::max(width, 0));
}

}  // namespace

char32_t drawn_character(std::uint8_t byte) { return cp437::glyph(byte); }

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
                pc::screen_columns, pc::screen_rows, columns, rows);
  put_line_clipped(0, line, columns);
  if (rows > 1)
    put_line_clipped(1, "Make the window larger; keys still go to the program.", columns);
  show_cursor(false);
  refresh();
  message_shown_ = true;
}

bool screen_drawing::draw(std::span<const std::uint8_t> cells, int cursor_row, int cursor_column) {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  if (rows < pc::screen_rows || columns < pc::screen_columns) {
    draw_size_message(columns, rows);
    return false;
  }
  if (message_shown_) {
    erase();
    message_shown_ = false;
  }
  for (int r = 0; r < pc::screen_rows; ++r) {
    for (int c = 0; c < pc::screen_columns; ++c) {
      std::size_t at = static_cast<std::size_t>(r * pc::screen_columns + c) * 2;
      const cell_look& look = colours_.look(cells[at + 1]);
      wchar_t text[2] = {static_cast<wchar_t>(drawn_character(cells[at])), L'\0'};
      cchar_t cell;
      int pair = look.pair;
      setcchar(&cell, text, look.attributes, 0, &pair);
      mvadd_wch(r, c, &cell);
    }
  }
  bool cursor_on_screen = cursor_row >= 0 && cursor_row < pc::screen_rows && cursor_column >= 0 &&
                          cursor_column < pc::screen_columns;
  show_cursor(cursor_on_screen);
  if (cursor_on_screen) move(cursor_row, cursor_column);
  refresh();
  return true;
}

}  // namespace terminal
