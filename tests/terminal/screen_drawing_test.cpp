// What the screen drawing leaves on the terminal, read back from ncurses' own screen: each cell's
// code page 437 glyph, the cursor, and the message for a terminal that is too small.
#include "platform/terminal/screen_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "tests/terminal/pty_terminal.h"
#include "tests/terminal/screen_cells.h"

namespace {

using terminal_test::screen_cells;

wchar_t drawn_at(int row, int column, attr_t* attributes = nullptr) {
  cchar_t cell;
  mvin_wch(row, column, &cell);
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t a = 0;
  short pair = 0;
  getcchar(&cell, text, &a, &pair, nullptr);
  if (attributes) *attributes = a;
  return text[0];
}

std::wstring drawn_row(int row) {
  std::wstring s;
  for (int c = 0; c < getmaxx(stdscr); ++c) s += drawn_at(row, c);
  while (!s.empty() && s.back() == L' ') s.pop_back();
  return s;
}

// Glyphs of the IBM PC character set, as the Unicode mapping of code page 437 gives them.
TEST(screen_drawing, every_cell_shows_its_code_page_437_glyph) {
  struct row {
    std::uint8_t byte;
    char32_t glyph;
    const char* name;
  };
  const row rows[] = {
      {0x00, U' ', "NUL shows blank"},
      {0x01, U'\u263A', "white smiling face"},
      {0x03, U'\u2665', "heart"},
      {0x07, U'\u2022', "bullet (BEL)"},
      {0x09, U'\u25CB', "circle (TAB)"},
      {0x0A, U'\u25D9', "inverse circle (LF)"},
      {0x0D, U'\u266A', "note (CR)"},
      {0x19, U'\u2193', "down arrow"},
      {0x1A, U'\u2192', "right arrow"},
      {0x41, U'A', "letter A"},
      {0x7E, U'~', "tilde"},
      {0x7F, U'\u2302', "house (DEL)"},
      {0x82, U'\u00E9', "e acute"},
      {0x9B, U'\u00A2', "cent sign"},
      {0xB0, U'\u2591', "light shade"},
      {0xC4, U'\u2500', "box horizontal"},
      {0xC9, U'\u2554', "box double down and right"},
      {0xCD, U'\u2550', "box double horizontal"},
      {0xDB, U'\u2588', "full block"},
      {0xE1, U'\u00DF', "sharp s / beta"},
      {0xFF, U'\u00A0', "no-break space"},
  };
  terminal_test::pty_terminal pty("xterm-256color");
  terminal::colour_pairs colours(false);
  terminal::screen_drawing drawing(colours);
  screen_cells screen;
  int i = 0;
  for (const row& r : rows) {
    screen.put(1 + i / 10, (i % 10) * 8, r.byte);
    ++i;
  }
  screen.put(24, 79, 0xDB, 0x0F);  // the last cell of the screen is drawn too
  ASSERT_TRUE(drawing.draw(screen.bytes, 24, 79));
  i = 0;
  for (const row& r : rows) {
    EXPECT_EQ(static_cast<char32_t>(drawn_at(1 + i / 10, (i % 10) * 8)), r.glyph)
        << std::hex << "byte 0x" << int(r.byte) << " (" << r.name << ")";
    ++i;
  }
  EXPECT_EQ(static_cast<char32_t>(drawn_at(24, 79)), U'\u2588') << "row 24, column 79";
}

TEST(screen_drawing, cursor_stands_where_the_bios_has_it) {
  terminal_test::pty_terminal pty("xterm-256color");
  terminal::colour_pairs colours(false);
  terminal::screen_drawing drawing(colours);
  screen_cells screen;
  const std::pair<int, int> places[] = {{24, 79}, {5, 9}, {0, 0}, {23, 0}};
  for (auto [row, column] : places) {
    drawing.draw(screen.bytes, row, column);
    int y = -1, x = -1;
    getyx(stdscr, y, x);
    EXPECT_EQ(y, row) << "cursor at " << row << "," << column;
    EXPECT_EQ(x, column) << "cursor at " << row << "," << column;
  }
}

TEST(screen_drawing, blinking_cells_blink_unless_blink_is_off) {
  for (bool no_blink : {false, true}) {
    terminal_test::pty_terminal pty("xterm-256color");
    terminal::colour_pairs colours(no_blink);
    terminal::screen_drawing drawing(colours);
    screen_cells screen;
    screen.put(3, 3, 'B', 0x8F);
    screen.put(3, 4, 'N', 0x0F);
    drawing.draw(screen.bytes, 24, 79);
    attr_t blinking = 0, steady = 0;
    drawn_at(3, 3, &blinking);
    drawn_at(3, 4, &steady);
    EXPECT_EQ((blinking & A_BLINK) != 0, !no_blink) << "no_blink " << no_blink;
    EXPECT_EQ(steady & A_BLINK, 0u) << "no_blink " << no_blink;
  }
}

// 80 x 24 does without the title row; larger terminals get the screen centred, the area around it
// blank; smaller ones the message.
TEST(screen_drawing, the_screen_is_placed_by_the_terminal_size) {
  terminal_test::pty_terminal pty("xterm-256color");
  terminal::colour_pairs colours(false);
  terminal::screen_drawing drawing(colours);
  screen_cells screen;
  screen.put(0, 0, 'T');
  screen.put(1, 0, 'W');
  screen.put(24, 79, 'S');
  struct row {
    int columns, rows;
    std::optional<terminal::screen_placement> placement;  // first PC row, top, left
  };
  const row rows[] = {
      {80, 25, terminal::screen_placement{0, 0, 0}},
      {80, 24, terminal::screen_placement{1, 0, 0}},
      {81, 24, terminal::screen_placement{1, 0, 0}},
      {100, 24, terminal::screen_placement{1, 0, 10}},
      {132, 43, terminal::screen_placement{0, 9, 26}},
      {79, 25, std::nullopt},
      {80, 23, std::nullopt},
      {60, 20, std::nullopt},
      {80, 25, terminal::screen_placement{0, 0, 0}},
  };
  for (const row& r : rows) {
    std::string where = std::to_string(r.columns) + " x " + std::to_string(r.rows);
    EXPECT_EQ(terminal::place_screen(r.columns, r.rows), r.placement) << where;
    resizeterm(r.rows, r.columns);
    bool shown = drawing.draw(screen.bytes, 1, 0);
    EXPECT_EQ(shown, r.placement.has_value()) << where;
    if (r.placement) {
      auto [first, top, left] = *r.placement;
      int y = -1, x = -1;
      getyx(stdscr, y, x);  // before reading cells, which moves it
      EXPECT_EQ(y, top + 1 - first) << where << ": the cursor's row";
      EXPECT_EQ(x, left) << where << ": the cursor's column";
      std::wstring indent(static_cast<std::size_t>(left), L' ');
      EXPECT_EQ(drawn_row(top), indent + (first == 0 ? L"T" : L"W")) << where;
      EXPECT_EQ(static_cast<char32_t>(drawn_at(top + 24 - first, left + 79)), U'S') << where;
      if (top > 0) {
        EXPECT_EQ(drawn_row(top - 1), L"") << where << ": the row above";
      }
    } else {
      std::wstring message = L"FOLIANT needs 80 x 24; this terminal is " +
                             std::to_wstring(r.columns) + L" x " + std::to_wstring(r.rows);
      EXPECT_EQ(drawn_row(0), message) << where;
    }
  }
}

}  // namespace
