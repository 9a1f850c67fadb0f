// TAB through DOS: console output (02h, 09h, CON) and the echo of line input turn it into blanks
// up to the next multiple of 8 of the column DOS counts, which knows nothing of BIOS cursor moves;
// the BIOS teletype shows its glyph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pc/test_program.h"

namespace {

using pc_test::int10;
using pc_test::int21;
using pc_test::rc;
using pc_test::row_text;

constexpr int row = 3;

// Each case: the cursor placed through the BIOS at `start` (DOS's column stays 0), then text
// through DOS function 02h byte by byte or 09h at once; then the row as it shows.
TEST(dos_tab, console_output_expands_tab_from_dos_s_column) {
  struct tab_case {
    const char* name;
    int start;             // BIOS cursor column before the output
    bool print_string;     // 09h, else 02h for each byte
    std::string text;      // without the "$"
    std::string expected;  // the row from column 0
    int cursor;            // column afterwards
  } cases[] = {
      {"tab at column 0", 0, false, "\tX", "        X", 9},
      {"tab after two", 0, false, "ab\tX", "ab      X", 9},
      {"tab on a stop goes to the next", 0, true, "abcdefgh\tX", "abcdefgh        X", 17},
      {"two tabs", 0, true, "a\t\tX", "a               X", 17},
      {"CR starts the count again, the blanks cover", 0, true, "abc\r\tX", "        X", 9},
      {"BS counts one back", 0, true, "abc\b\tX", "ab      X", 9},
      {"BIOS moves are not DOS's column", 5, false, "a\tX", "     a       X", 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pc_test::service_program p;
    p.add(int10(0x02, 0, 0, 0, rc(row, c.start)));
    if (c.print_string) {
      p.add(int21(0x09, 0, 0, 0, p.add_text(c.text + "$")));
    } else {
      for (char ch : c.text) p.add(int21(0x02, 0, 0, 0, std::uint8_t(ch)));
    }
    pc::machine m;
    m.load(p.file());
    ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
    EXPECT_EQ(row_text(m, row, 0, int(c.expected.size()) + 1), c.expected + " ");
    EXPECT_EQ(m.cursor_column(), c.cursor);
  }
}

TEST(dos_tab, the_bios_teletype_shows_the_glyph) {
  pc_test::service_program p;
  p.add(int10(0x02, 0, 0, 0, rc(row, 0)));
  p.add(int10(0x0E, '\t'));
  p.add(int10(0x0E, 'X'));
  pc::machine m;
  m.load(p.file());
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  EXPECT_EQ(row_text(m, row, 0, 2), "\tX");
  EXPECT_EQ(m.cursor_column(), 2);
}

TEST(dos_tab, line_input_echoes_tab_as_blanks_and_erases_them_whole) {
  constexpr std::uint16_t key_tab = 0x0F09, key_backspace = 0x0E08, key_enter = 0x1C0D;
  struct input_case {
    const char* name;
    std::vector<std::uint16_t> keys;
    std::string stored;
    std::string shown;
  } cases[] = {
      {"tab between letters", {0x1E61, key_tab, 0x3062, key_enter}, "a\tb", "a       b"},
      {"backspace over a tab", {0x1E61, key_tab, key_backspace, 0x3062, key_enter}, "ab", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pc_test::service_program p;
    std::vector<std::uint8_t> record(2 + 16, 0);
    record[0] = 16;
    std::uint16_t at = p.add_data(record);
    p.add(int10(0x02, 0, 0, 0, rc(row, 0)));
    p.add(int21(0x0A, 0, 0, 0, at));
    pc::machine m;
    m.load(p.file());
    for (std::uint16_t k : c.keys) m.push_key(k);
    ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
    auto back = p.data(m, at, 2 + c.stored.size());
    EXPECT_EQ(back[1], c.stored.size());
    EXPECT_EQ(std::string(back.begin() + 2, back.end()), c.stored);
    EXPECT_EQ(row_text(m, row, 0, int(c.shown.size()) + 8), c.shown + std::string(8, ' '));
  }
}

}  // namespace
