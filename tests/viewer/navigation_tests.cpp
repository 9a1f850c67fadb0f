// Navigation through the PC: the steps and limits of Left, Right, PgUp, PgDn, Home and End, the
// one-line path of Up and Down, and the paths that repaint nothing.
#include "tests/viewer/viewer_test.h"

namespace viewer_tests {
namespace {

using navigation = viewer_test;

std::vector<std::uint16_t> repeated(std::uint16_t key, int times) {
  return std::vector<std::uint16_t>(std::size_t(times), key);
}

// The services called by the last keys, as differences of the counts.
std::map<std::string, std::uint64_t> calls_between(
    const std::map<std::string, std::uint64_t>& before,
    const std::map<std::string, std::uint64_t>& after) {
  std::map<std::string, std::uint64_t> made;
  for (const auto& [service, count] : after) {
    auto was = before.find(service);
    std::uint64_t difference = count - (was == before.end() ? 0 : was->second);
    if (difference != 0) made[service] = difference;
  }
  return made;
}

TEST_F(navigation, left_and_right) {
  struct sideways_case {
    const char* name;
    std::string text;
    std::vector<std::uint16_t> setup;
    std::uint16_t key;
    std::int16_t column_offset;
  };
  const std::string marker_at_7 = lines({"abcdefg~#1 and more"});
  const std::string marker_at_1030 = lines({std::string(1030, 'x') + "~#1"});
  const sideways_case cases[] = {
      {"Left from 0", numbered_lines(30), {}, keys::left, 0},
      {"Left from 7", marker_at_7, {keys::f(1)}, keys::left, 0},
      {"Right from 7", marker_at_7, {keys::f(1)}, keys::right, 27},
      {"Right from 1000", numbered_lines(30), repeated(keys::right, 50), keys::right, 1020},
      {"Right at 1020", numbered_lines(30), repeated(keys::right, 51), keys::right, 1020},
      {"Right from above 1020", marker_at_1030, {keys::f(1)}, keys::right, 1020},
  };
  for (const sideways_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(c.text);
    s.press(c.setup);
    std::uint64_t clears = s.calls("int10.07");
    s.press({c.key});
    EXPECT_EQ(s.column_offset(), c.column_offset);
    EXPECT_EQ(s.calls("int10.07"), clears + 1) << "no full redraw";
  }
}

TEST_F(navigation, column_offset_counts_raw_bytes) {
  struct offset_case {
    const char* name;
    std::string line;
    std::string row;
    std::uint8_t attribute;  // of the row's first cell, and current_attribute afterwards
  };
  const offset_case cases[] = {
      {"a colour code passed over is not applied", "~0C" + std::string(17, '-') + "abc", "abc",
       0x07},
      {"the offset ends inside a colour code", std::string(19, '-') + "~0Cabc", "0Cabc", 0x07},
      {"a line no longer than the offset stays blank", "~0C" + std::string(17, '-'), "", 0x07},
      {"markup within the offset counts with all its bytes",
       "~#1~~" + std::string(15, '-') + "~0Eab", "ab", 0x0E},
  };
  for (const offset_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start-up paint shows the line from byte 0; the last line's code sets 0x07 again, and from
    // byte 20 that line shows nothing.
    viewer_session& s = start(lines({"plain", c.line, "~07" + std::string(20, '-')}));
    ASSERT_EQ(s.current_attribute(), 0x07);
    s.press({keys::right});
    EXPECT_EQ(s.row_text(2), padded(c.row));
    EXPECT_EQ(s.attribute(2, 0), c.attribute);
    EXPECT_EQ(s.current_attribute(), c.attribute);
  }
}

TEST_F(navigation, pages_first_and_last) {
  struct page_case {
    const char* name;
    int line_count;
    std::vector<std::uint16_t> setup;
    std::uint16_t key;
    std::int16_t top_line;
  };
  const page_case cases[] = {
      {"PgUp from 10", 40, repeated(keys::down, 10), keys::page_up, 0},
      {"PgUp from 30",
       60,
       {keys::page_down, keys::down, keys::down, keys::down, keys::down, keys::down, keys::down,
        keys::down, keys::down},
       keys::page_up,
       8},
      {"PgDn on 22 lines", 22, {}, keys::page_down, 0},
      {"PgDn on 23 lines", 23, {}, keys::page_down, 0},
      {"PgDn on 24 lines", 24, {}, keys::page_down, 1},
      {"PgDn from 0", 100, {}, keys::page_down, 22},
      {"PgDn on the last page", 100, {keys::end}, keys::page_down, 77},
      {"End on 22 lines", 22, {}, keys::end, 0},
      {"End on 23 lines", 23, {}, keys::end, 0},
      {"End on 24 lines", 24, {}, keys::end, 1},
      {"End on 859 lines", 859, {}, keys::end, 836},
      {"Home from the last page", 100, {keys::end}, keys::home, 0},
  };
  for (const page_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(numbered_lines(c.line_count));
    s.press(c.setup);
    std::uint64_t clears = s.calls("int10.07");
    s.press({c.key});
    EXPECT_EQ(s.top_line(), c.top_line);
    EXPECT_EQ(s.row_text(1), padded("line " + std::to_string(c.top_line)));
    EXPECT_EQ(s.calls("int10.07"), clears + 1) << "no full redraw";
  }
}

TEST_F(navigation, end_on_859_lines_shows_the_last_line_on_row_23) {
  viewer_session& s = start(numbered_lines(859));
  s.press({keys::end});
  EXPECT_EQ(s.row_text(23), padded("line 858"));
  EXPECT_EQ(s.row_text(24), status_row("0837", "001"));
}

TEST_F(navigation, paging_keeps_the_column_and_end_and_home_reset_it) {
  viewer_session& s = start(numbered_lines(100));
  s.press({keys::right, keys::page_down, keys::page_up});
  EXPECT_EQ(s.column_offset(), 20);
  s.press({keys::end});
  EXPECT_EQ(s.column_offset(), 0);
  s.press({keys::right, keys::home});
  EXPECT_EQ(s.column_offset(), 0);
}

TEST_F(navigation, keys_that_repaint_nothing) {
  struct still_case {
    const char* name;
    int line_count;
    std::vector<std::uint16_t> setup;
    std::uint16_t key;
    bool status_row_repainted;
  };
  const still_case cases[] = {
      {"PgUp at the top", 40, {}, keys::page_up, false},
      {"Up at the top", 40, {}, keys::up, false},
      {"Up at the top after paging back", 40, {keys::page_down, keys::page_up}, keys::up, false},
      {"Down on 22 lines", 22, {}, keys::down, true},
      {"Down at the last top line", 40, {keys::end}, keys::down, true},
  };
  for (const still_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(numbered_lines(c.line_count));
    s.press(c.setup);
    std::int16_t top = s.top_line();
    screen before = snapshot(s);
    auto counts = s.all_calls();
    s.press({c.key});
    std::map<std::string, std::uint64_t> expected = {{"int16.00", 1}};
    if (c.status_row_repainted) {
      expected["int10.02"] = 80;
      expected["int10.09"] = 80;
    }
    EXPECT_EQ(calls_between(counts, s.all_calls()), expected);
    EXPECT_EQ(snapshot(s), before);
    EXPECT_EQ(s.top_line(), top);
  }
}

// Lines of 40 filler bytes, then what shows from column offset 40.
std::string wide_lines(int count, int short_line = -1) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string body = std::string(40, '.');
    if (i != short_line) body += "tail " + std::to_string(i);
    text += body + "\r\n";
  }
  return text;
}

TEST_F(navigation, down_scrolls_and_paints_row_23_only) {
  viewer_session& s = start(wide_lines(40));
  s.press({keys::right, keys::right});
  ASSERT_EQ(s.column_offset(), 40);
  screen before = snapshot(s);
  auto counts = s.all_calls();
  s.press({keys::down});
  EXPECT_EQ(s.top_line(), 1);
  screen after = snapshot(s);
  for (int row = 1; row <= 22; ++row)
    EXPECT_EQ(after.text[std::size_t(row)], before.text[std::size_t(row + 1)]) << "row " << row;
  EXPECT_EQ(after.text[0], before.text[0]);
  EXPECT_EQ(s.row_text(23), padded("tail 23"));
  EXPECT_EQ(s.row_text(24), status_row("0002", "041"));
  const std::uint64_t cells = 7 + 80;  // "tail 23" and the status row
  EXPECT_EQ(calls_between(counts, s.all_calls()),
            (std::map<std::string, std::uint64_t>{
                {"int10.06", 1}, {"int10.02", cells}, {"int10.09", cells}, {"int16.00", 1}}));
}

TEST_F(navigation, up_scrolls_and_paints_row_1_only) {
  viewer_session& s = start(wide_lines(40));
  s.press({keys::right, keys::right, keys::down, keys::down});
  screen before = snapshot(s);
  auto counts = s.all_calls();
  s.press({keys::up});
  EXPECT_EQ(s.top_line(), 1);
  screen after = snapshot(s);
  for (int row = 2; row <= 23; ++row)
    EXPECT_EQ(after.text[std::size_t(row)], before.text[std::size_t(row - 1)]) << "row " << row;
  EXPECT_EQ(s.row_text(1), padded("tail 1"));
  const std::uint64_t cells = 6 + 80;
  EXPECT_EQ(calls_between(counts, s.all_calls()),
            (std::map<std::string, std::uint64_t>{
                {"int10.07", 1}, {"int10.02", cells}, {"int10.09", cells}, {"int16.00", 1}}));
}

TEST_F(navigation, one_line_path_leaves_a_short_line_blank) {
  struct short_case {
    const char* name;
    std::vector<std::uint16_t> keys;
    int row;
  };
  const short_case cases[] = {
      {"Down exposes line 23", {keys::right, keys::right, keys::down}, 23},
      {"Up exposes line 23",
       {keys::page_down, keys::down, keys::down, keys::right, keys::right, keys::up},
       1},
  };
  for (const short_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(wide_lines(60, 23));
    s.press(c.keys);
    EXPECT_EQ(s.row_text(c.row), padded(""));
  }
}

TEST_F(navigation, a_colour_code_met_by_down_colours_the_next_clear) {
  std::string text = numbered_lines(23) + lines({"~0Dnew", "more"});
  viewer_session& s = start(text);
  s.press({keys::down});
  EXPECT_EQ(s.row_text(23), padded("new"));
  EXPECT_EQ(s.row_attributes(23), attributes(0x0D, 3) + attributes(0x07, 77));
  EXPECT_EQ(s.current_attribute(), 0x0D);
  s.press({keys::left});
  EXPECT_EQ(s.row_attributes(1), attributes(0x0D));  // "line 1" and the cleared rest
}

TEST_F(navigation, home_and_the_leading_colour_code) {
  struct home_case {
    const char* name;
    std::string first_line;
    std::uint8_t clear_attribute;
  };
  const home_case cases[] = {
      {"the text opens with a colour code", "~0Efirst", 0x0E},
      {"the text opens without one", "first", 0x0C},
  };
  for (const home_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text =
        lines({c.first_line}) + numbered_lines(29) + lines({"~0Cred"}) + numbered_lines(20);
    viewer_session& s = start(text);
    s.press({keys::page_down});
    ASSERT_EQ(s.current_attribute(), 0x0C);
    s.press({keys::home});
    EXPECT_EQ(s.top_line(), 0);
    EXPECT_EQ(s.attribute(1, 79), c.clear_attribute);
  }
}

TEST_F(navigation, beyond_the_last_top_line_after_a_search) {
  // 60 lines: the last top line is 37. A hit in line 59 puts it on row 1.
  std::string text = numbered_lines(59) + lines({"the end"});
  struct back_case {
    const char* name;
    std::uint16_t key;
    std::int16_t top_line;
  };
  const back_case cases[] = {
      {"PgDn", keys::page_down, 37},
      {"End", keys::end, 37},
      {"Down repaints the status row only", keys::down, 59},
  };
  for (const back_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(text);
    s.press({keys::typed('f')});
    s.type("the end");
    s.press({keys::enter});
    ASSERT_EQ(s.top_line(), 59);
    for (int row = 2; row <= 23; ++row) EXPECT_EQ(s.row_text(row), padded("")) << "row " << row;
    s.press({c.key});
    EXPECT_EQ(s.top_line(), c.top_line);
  }
}

TEST_F(navigation, keypad_keys_select_by_scan_code_whatever_num_lock) {
  struct keypad_case {
    const char* name;
    std::uint16_t keypad;  // with Num Lock on: the digit as character code
    std::uint16_t named;
  };
  const keypad_case cases[] = {
      {"4", 0x4B34, keys::left}, {"6", 0x4D36, keys::right},   {"7", 0x4737, keys::home},
      {"1", 0x4F31, keys::end},  {"9", 0x4939, keys::page_up}, {"3", 0x5133, keys::page_down},
      {"2", 0x5032, keys::down}, {"8", 0x4838, keys::up},
  };
  for (const keypad_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& by_keypad = start(numbered_lines(100));
    viewer_session& by_name = start(numbered_lines(100));
    for (viewer_session* s : {&by_keypad, &by_name})
      s->press({keys::page_down, keys::down, keys::right, keys::right});
    by_keypad.press({c.keypad});
    by_name.press({c.named});
    EXPECT_EQ(by_keypad.top_line(), by_name.top_line());
    EXPECT_EQ(by_keypad.column_offset(), by_name.column_offset());
    EXPECT_EQ(snapshot(by_keypad), snapshot(by_name));
  }
}

}  // namespace
}  // namespace viewer_tests
