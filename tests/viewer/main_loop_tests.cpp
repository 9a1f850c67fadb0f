// The main loop through the PC: keys that select nothing, keys that differ only in their character
// code, and Esc.
#include "tests/viewer/viewer_test.h"

namespace viewer_tests {
namespace {

using main_loop = viewer_test;

TEST_F(main_loop, keys_outside_the_table_change_nothing) {
  struct ignored_key {
    const char* name;
    std::uint16_t key;
  };
  const ignored_key cases[] = {
      {"letter a", 0x1E61},
      {"letter x", 0x2D78},
      {"Enter", keys::enter},
      {"Tab", 0x0F09},
      {"Backspace", keys::backspace},
      {"Shift+F1", 0x5400},
      {"Ctrl+Left", 0x7300},
      {"F11", 0x8500},
      {"Insert", 0x5200},
  };
  viewer_session& s = start(numbered_lines(40));
  s.press({keys::page_down, keys::right});
  for (const ignored_key& c : cases) {
    SCOPED_TRACE(c.name);
    screen before = snapshot(s);
    auto video_calls_before = s.all_calls();
    s.press({c.key});
    ASSERT_TRUE(s.waiting()) << s.last().message;
    EXPECT_EQ(snapshot(s), before);
    EXPECT_EQ(s.cursor_row(), 24);
    EXPECT_EQ(s.cursor_column(), 79);
    auto after = s.all_calls();
    EXPECT_EQ(after["int16.00"], video_calls_before["int16.00"] + 1);
    after.erase("int16.00");
    video_calls_before.erase("int16.00");
    EXPECT_EQ(after, video_calls_before) << "a service other than the key read was called";
  }
}

TEST_F(main_loop, only_the_scan_code_selects_the_command) {
  struct t_key {
    const char* name;
    std::uint16_t key;
  };
  const t_key cases[] = {
      {"t", 0x1474},
      {"T", 0x1454},
      {"Ctrl+T", 0x1414},
      {"Alt+T", 0x1400},
  };
  for (const t_key& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(lines({"text"}));
    s.press({c.key});
    // The T command's prompt is on the cleared window, and DOS waits for the name.
    EXPECT_EQ(s.row_text(2), padded("  If you want to write to a file enter the file name."));
    EXPECT_EQ(s.calls("int21.0a"), 1u);
  }
}

TEST_F(main_loop, esc_clears_the_status_row_and_leaves_the_page) {
  viewer_session& s = start(lines({"~0Eyellow", "second"}), {.title = "Title"});
  s.press({keys::down});
  screen before = snapshot(s);
  s.press({keys::esc});
  ASSERT_EQ(s.last().reason, pc::stop_reason::ended) << s.last().message;
  EXPECT_EQ(s.last().exit_code, 0);
  EXPECT_EQ(s.row_text(24), padded(""));
  EXPECT_EQ(s.row_attributes(24), attributes(0x07));
  EXPECT_EQ(s.cursor_row(), 23);
  EXPECT_EQ(s.cursor_column(), 0);
  screen after = snapshot(s);
  for (int row = 0; row <= 23; ++row) {
    EXPECT_EQ(after.text[std::size_t(row)], before.text[std::size_t(row)]) << "row " << row;
    EXPECT_EQ(after.attrs[std::size_t(row)], before.attrs[std::size_t(row)]) << "row " << row;
  }
}

}  // namespace
}  // namespace viewer_tests
