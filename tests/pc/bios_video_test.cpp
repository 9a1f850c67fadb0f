// BIOS int 10h text services: teletype, cursor, write character, scroll windows, read cell, mode.
#include <gtest/gtest.h>

#include <functional>

#include "tests/pc/test_program.h"

namespace {

using pc_test::attr_at;
using pc_test::char_at;
using pc_test::int10;
using pc_test::rc;
using pc_test::row_text;

struct run_of_calls {
  pc_test::service_program program;
  pc::machine machine;
  pc::run_result result;

  void run() {
    machine.load(program.file());
    result = machine.run();
  }
};

// Puts a character with an attribute at row, column without moving the teletype's idea of things.
void put(pc_test::service_program& p, int row, int column, char c, std::uint8_t attribute,
         int count = 1) {
  p.add(int10(0x02, 0, 0, 0, rc(row, column)));
  p.add(int10(0x09, std::uint8_t(c), attribute, std::uint16_t(count)));
}

void teletype(pc_test::service_program& p, std::string_view text) {
  for (char c : text) p.add(int10(0x0E, std::uint8_t(c)));
}

struct teletype_case {
  const char* name;
  int row, column;          // where the cursor starts
  std::string_view text;    // bytes sent through 0Eh
  int end_row, end_column;  // where the cursor ends
  std::function<void(const pc::machine&)> check;
};

TEST(bios_teletype, control_bytes_wrap_and_cells) {
  const teletype_case cases[] = {
      {"CR goes to column 0", 5, 10, "A\r", 5, 0,
       [](const pc::machine& m) { EXPECT_EQ(char_at(m, 5, 10), 'A'); }},
      {"LF goes down in the same column", 5, 10, "\n", 6, 10, nullptr},
      {"BS moves left and erases nothing", 5, 10, "AB\b", 5, 11,
       [](const pc::machine& m) { EXPECT_EQ(row_text(m, 5, 10, 2), "AB"); }},
      {"BS at column 0 stays on its row", 5, 0, "\b", 5, 0, nullptr},
      {"BS never goes back to the row above", 6, 0, "\b\b", 6, 0, nullptr},
      {"BEL neither moves nor writes", 5, 10, "\a", 5, 10,
       [](const pc::machine& m) { EXPECT_EQ(char_at(m, 5, 10), ' '); }},
      {"other bytes are written and advance", 2, 3, "xyz", 2, 6,
       [](const pc::machine& m) { EXPECT_EQ(row_text(m, 2, 3, 3), "xyz"); }},
      {"control bytes without a meaning are glyphs", 2, 3, "\x01\x1a\x1b", 2, 6,
       [](const pc::machine& m) { EXPECT_EQ(row_text(m, 2, 3, 3), "\x01\x1a\x1b"); }},
      {"after column 79 comes column 0 of the next row", 5, 79, "X", 6, 0,
       [](const pc::machine& m) { EXPECT_EQ(char_at(m, 5, 79), 'X'); }},
      {"a full row of 80 wraps once", 7, 0,
       std::string_view("0123456789012345678901234567890123456789"
                        "0123456789012345678901234567890123456789"),
       8, 0, [](const pc::machine& m) { EXPECT_EQ(char_at(m, 7, 79), '9'); }},
      {"CR LF at the bottom row scrolls", 24, 7, "\r\n", 24, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run_of_calls r;
    r.program.add(int10(0x02, 0, 0, 0, rc(c.row, c.column)));
    teletype(r.program, c.text);
    r.run();
    ASSERT_EQ(r.result.reason, pc::stop_reason::ended) << r.result.message;
    EXPECT_EQ(r.machine.cursor_row(), c.end_row);
    EXPECT_EQ(r.machine.cursor_column(), c.end_column);
    if (c.check) c.check(r.machine);
  }
}

TEST(bios_teletype, keeps_the_attribute_of_the_cell) {
  run_of_calls r;
  put(r.program, 3, 3, 'q', 0x1E, 2);
  r.program.add(int10(0x0E, 'Z', 0x0007));  // BL is for graphics modes only
  r.program.add(int10(0x0E, 'Y', 0x0007));
  r.run();
  EXPECT_EQ(char_at(r.machine, 3, 3), 'Z');
  EXPECT_EQ(attr_at(r.machine, 3, 3), 0x1E);
  EXPECT_EQ(char_at(r.machine, 3, 4), 'Y');
  EXPECT_EQ(attr_at(r.machine, 3, 4), 0x1E);
}

TEST(bios_teletype, line_feed_on_the_bottom_row_scrolls_the_whole_screen) {
  run_of_calls r;
  put(r.program, 0, 0, 'T', 0x07);
  put(r.program, 1, 0, 'S', 0x07);
  put(r.program, 24, 0, 'B', 0x07);
  put(r.program, 24, 5, ' ', 0x4F);  // the cell at the cursor gives the new row its attribute
  r.program.add(int10(0x0E, '\n'));
  r.run();
  ASSERT_EQ(r.result.reason, pc::stop_reason::ended) << r.result.message;
  EXPECT_EQ(char_at(r.machine, 0, 0), 'S');
  EXPECT_EQ(char_at(r.machine, 23, 0), 'B');
  EXPECT_EQ(row_text(r.machine, 24), std::string(80, ' '));
  for (int column : {0, 5, 79})
    EXPECT_EQ(attr_at(r.machine, 24, column), 0x4F) << "column " << column;
  EXPECT_EQ(r.machine.cursor_row(), 24);
  EXPECT_EQ(r.machine.cursor_column(), 5);
}

TEST(bios_teletype, writing_the_last_cell_scrolls_and_leaves_the_cursor_at_the_bottom_left) {
  run_of_calls r;
  r.program.add(int10(0x02, 0, 0, 0, rc(24, 79)));
  r.program.add(int10(0x0E, 'W'));
  r.run();
  EXPECT_EQ(char_at(r.machine, 23, 79), 'W');
  EXPECT_EQ(char_at(r.machine, 24, 79), ' ');
  EXPECT_EQ(r.machine.cursor_row(), 24);
  EXPECT_EQ(r.machine.cursor_column(), 0);
}

TEST(bios_write_character, writes_count_copies_and_leaves_the_cursor) {
  struct row {
    const char* name;
    int row, column, count;
    int first_row, first_column, last_row, last_column;  // the cells that take the copies
  } rows[] = {
      {"one copy", 4, 10, 1, 4, 10, 4, 10},
      {"three copies", 4, 10, 3, 4, 10, 4, 12},
      {"copies run on into the next row", 0, 78, 5, 0, 78, 1, 2},
  };
  for (const auto& w : rows) {
    SCOPED_TRACE(w.name);
    run_of_calls r;
    put(r.program, w.row, w.column, '#', 0x2C, w.count);
    r.run();
    int first = w.first_row * 80 + w.first_column, last = w.last_row * 80 + w.last_column;
    for (int cell = first - 1; cell <= last + 1; ++cell) {
      if (cell < 0) continue;
      bool inside = cell >= first && cell <= last;
      EXPECT_EQ(char_at(r.machine, cell / 80, cell % 80), inside ? '#' : ' ') << "cell " << cell;
      EXPECT_EQ(attr_at(r.machine, cell / 80, cell % 80), inside ? 0x2C : 0x07) << "cell " << cell;
    }
    EXPECT_EQ(r.machine.cursor_row(), w.row);
    EXPECT_EQ(r.machine.cursor_column(), w.column);
  }
}

TEST(bios_write_character, a_count_of_zero_writes_nothing) {
  run_of_calls r;
  put(r.program, 4, 10, '#', 0x2C, 0);
  r.run();
  EXPECT_EQ(char_at(r.machine, 4, 10), ' ');
  EXPECT_EQ(attr_at(r.machine, 4, 10), 0x07);
}

TEST(bios_cursor, set_and_read_per_page) {
  run_of_calls r;
  r.program.add(int10(0x02, 0, 0x0000, 0, rc(12, 34)));
  r.program.add(int10(0x02, 0, 0x0100, 0, rc(3, 4)));  // page 1 has a cursor of its own
  std::size_t page0 = r.program.add(int10(0x03, 0, 0x0000));
  std::size_t page1 = r.program.add(int10(0x03, 0, 0x0100));
  std::size_t mode = r.program.add(int10(0x0F));
  r.run();
  ASSERT_EQ(r.result.reason, pc::stop_reason::ended) << r.result.message;
  EXPECT_EQ(r.program.result(r.machine, page0).dx, rc(12, 34));
  EXPECT_EQ(r.program.result(r.machine, page1).dx, rc(3, 4));
  auto m = r.program.result(r.machine, mode);
  EXPECT_EQ(m.ax & 0xFF, 0x03) << "mode 03h, 80 x 25 colour text";
  EXPECT_EQ(m.ax >> 8, 80) << "columns";
  EXPECT_EQ(m.bx >> 8, 0) << "active page";
  EXPECT_EQ(r.machine.cursor_row(), 12);
  EXPECT_EQ(r.machine.cursor_column(), 34);
}

TEST(bios_read_cell, returns_character_and_attribute_at_the_cursor) {
  run_of_calls r;
  put(r.program, 9, 9, '\xDB', 0x5A);
  std::size_t read = r.program.add(int10(0x08, 0, 0x0000));
  r.run();
  EXPECT_EQ(r.program.result(r.machine, read).ax, 0x5ADB);
}

// The screen with row r filled with the letter 'A' + r in attribute 0x07.
void fill_rows(pc_test::service_program& p) {
  for (int row = 0; row < 25; ++row) put(p, row, 0, char('A' + row), 0x07, 80);
}

struct scroll_case {
  const char* name;
  std::uint8_t function;  // 06h up, 07h down
  int lines;
  int top, left, bottom, right;
  // What each row of columns 0..79 should then read, as a 25 x 80 picture compressed to one letter
  // per row for the unchanged parts: the check function looks at the cells that matter.
  std::function<void(const pc::machine&)> check;
};

TEST(bios_scroll, windows_lines_and_corners) {
  const scroll_case cases[] = {
      {"up one line in the text window", 0x06, 1, 1, 0, 23, 79,
       [](const pc::machine& m) {
         EXPECT_EQ(char_at(m, 0, 0), 'A');
         EXPECT_EQ(char_at(m, 1, 0), 'C');
         EXPECT_EQ(char_at(m, 22, 79), 'X');
         EXPECT_EQ(char_at(m, 23, 0), ' ');
         EXPECT_EQ(attr_at(m, 23, 40), 0x1F);
         EXPECT_EQ(char_at(m, 24, 0), 'Y');
       }},
      {"down one line in the text window", 0x07, 1, 1, 0, 23, 79,
       [](const pc::machine& m) {
         EXPECT_EQ(char_at(m, 1, 0), ' ');
         EXPECT_EQ(attr_at(m, 1, 79), 0x1F);
         EXPECT_EQ(char_at(m, 2, 0), 'B');
         EXPECT_EQ(char_at(m, 23, 0), 'W');
         EXPECT_EQ(char_at(m, 24, 0), 'Y');
       }},
      {"up three lines in a small window leaves the rest", 0x06, 3, 2, 10, 9, 19,
       [](const pc::machine& m) {
         EXPECT_EQ(char_at(m, 2, 10), 'F');
         EXPECT_EQ(char_at(m, 6, 19), 'J');
         EXPECT_EQ(char_at(m, 7, 10), ' ');
         EXPECT_EQ(char_at(m, 9, 19), ' ');
         EXPECT_EQ(char_at(m, 2, 9), 'C') << "left of the window";
         EXPECT_EQ(char_at(m, 2, 20), 'C') << "right of the window";
         EXPECT_EQ(char_at(m, 10, 10), 'K') << "below the window";
       }},
      {"0 lines blanks the window", 0x07, 0, 24, 0, 24, 79,
       [](const pc::machine& m) {
         EXPECT_EQ(row_text(m, 24), std::string(80, ' '));
         EXPECT_EQ(attr_at(m, 24, 0), 0x1F);
         EXPECT_EQ(char_at(m, 23, 0), 'X');
       }},
      {"as many lines as the window is high blanks it", 0x06, 23, 1, 0, 23, 79,
       [](const pc::machine& m) {
         EXPECT_EQ(char_at(m, 1, 0), ' ');
         EXPECT_EQ(char_at(m, 23, 79), ' ');
         EXPECT_EQ(char_at(m, 0, 0), 'A');
         EXPECT_EQ(char_at(m, 24, 0), 'Y');
       }},
      {"more lines than the window is high blanks it", 0x07, 200, 1, 0, 23, 79,
       [](const pc::machine& m) {
         EXPECT_EQ(char_at(m, 12, 40), ' ');
         EXPECT_EQ(char_at(m, 24, 0), 'Y');
       }},
      {"corners past the screen are clamped to it", 0x06, 1, 20, 70, 200, 200,
       [](const pc::machine& m) {
         EXPECT_EQ(char_at(m, 20, 70), 'V');
         EXPECT_EQ(char_at(m, 23, 79), 'Y');
         EXPECT_EQ(char_at(m, 24, 79), ' ');
         EXPECT_EQ(char_at(m, 20, 69), 'U');
       }},
      {"a window whose top is below its bottom does nothing", 0x06, 1, 10, 0, 5, 79,
       [](const pc::machine& m) {
         for (int row = 0; row < 25; ++row)
           EXPECT_EQ(char_at(m, row, 0), 'A' + row) << "row " << row;
       }},
      {"a window starting below the screen does nothing", 0x07, 0, 30, 0, 40, 79,
       [](const pc::machine& m) { EXPECT_EQ(char_at(m, 24, 0), 'Y'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run_of_calls r;
    fill_rows(r.program);
    r.program.add(
        int10(c.function, std::uint8_t(c.lines), 0x1F00, rc(c.top, c.left), rc(c.bottom, c.right)));
    r.run();
    ASSERT_EQ(r.result.reason, pc::stop_reason::ended) << r.result.message;
    c.check(r.machine);
  }
}

}  // namespace
