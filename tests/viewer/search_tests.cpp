// F, C and F1 to F10 through the PC: the prompt, the entry and its editing, the walk over the lines
// with its wrap pass, case folding, markup as raw bytes, and label markers.
#include "tests/viewer/viewer_test.h"
#include "viewer/viewer_layout.h"

namespace viewer_tests {
namespace {

using search = viewer_test;

const std::uint16_t f_key = 0x2166;
const std::uint16_t c_key = 0x2E63;
const std::uint16_t f3 = keys::f(3);

// F, the entry typed, Enter.
void find(viewer_session& s, std::string_view entry) {
  s.press({f_key});
  s.type(entry);
  s.press({keys::enter});
}

// A text of `count` plain lines with the given lines replaced.
std::string text_with(int count, std::initializer_list<std::pair<int, std::string>> replaced) {
  std::vector<std::string> bodies;
  for (int i = 0; i < count; ++i) bodies.push_back("plain " + std::to_string(i));
  for (const auto& [index, body] : replaced) bodies[std::size_t(index)] = body;
  std::string text;
  for (const std::string& body : bodies) text += body + "\r\n";
  return text;
}

TEST_F(search, prompt_on_the_status_row) {
  viewer_session& s = start(numbered_lines(30));
  screen before = snapshot(s);
  s.press({f_key});
  ASSERT_TRUE(s.waiting());
  EXPECT_EQ(s.row_text(24), padded("Enter string:"));
  EXPECT_EQ(s.row_attributes(24), attributes(0x0F));
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(s.cursor_column(), 15);
  s.type("ab");
  EXPECT_EQ(s.row_text(24), padded("Enter string:  ab"));
  EXPECT_EQ(s.row_attributes(24), attributes(0x0F));
  EXPECT_EQ(s.cursor_column(), 17);
  for (int row = 0; row <= 23; ++row)  // the screen did not scroll
    EXPECT_EQ(s.row_text(row), before.text[std::size_t(row)]) << "row " << row;
  s.press({keys::enter});
  EXPECT_EQ(s.row_text(24), status_row("0001", "001"));
}

TEST_F(search, walk_over_the_lines) {
  struct walk_case {
    const char* name;
    std::string text;
    std::vector<std::uint16_t> setup;  // keys before the search
    std::vector<std::string> entries;  // each an F with that entry; "C" for the C command
    std::int16_t top_line;
    std::int16_t column_offset;
  };
  const std::string two_needles = text_with(12, {{4, "needle one"}, {8, "needle two"}});
  const walk_case cases[] = {
      {"the next line that holds the string", two_needles, {}, {"needle"}, 4, 0},
      {"C goes on from the line after the top one", two_needles, {}, {"needle", "C"}, 8, 0},
      {"C wraps to the first", two_needles, {}, {"needle", "C", "C"}, 4, 0},
      {"C before any F finds nothing", two_needles, {}, {"C"}, 0, 0},
      {"an empty entry moves nothing", two_needles, {}, {""}, 0, 0},
      {"a one-character entry moves nothing", two_needles, {}, {"n"}, 0, 0},
      {"C after an empty entry finds nothing", two_needles, {}, {"needle", "", "C"}, 4, 0},
      {"C after a one-character entry finds nothing", two_needles, {}, {"needle", "n", "C"}, 4, 0},
      {"a string in no line", two_needles, {keys::down}, {"haystack"}, 0, 0},
      {"a string longer than every line", two_needles, {}, {"needle one and more"}, 0, 0},
      {"a repeated F at a hit after byte 0 of the top line stays",
       text_with(12, {{4, "a needle"}, {8, "needle"}}),
       {},
       {"needle", "needle"},
       4,
       0},
      {"C then moves on",
       text_with(12, {{4, "a needle"}, {8, "needle"}}),
       {},
       {"needle", "needle", "C"},
       8,
       0},
      {"a hit only before the start byte is found by the wrap pass",
       text_with(12, {{0, "needle" + std::string(30, '.')}}),
       {keys::right},
       {"needle"},
       0,
       0},
      {"a hit only in line 0 is found from anywhere",
       text_with(60, {{0, "needle"}}),
       {keys::end, keys::right},
       {"needle"},
       0,
       0},
      // Read from the start byte on, these start lines would reach into the next line's "needle".
      {"a start line no longer than the start byte contributes nothing",
       text_with(12, {{0, "short"}, {1, std::string(14, 'x') + "needle"}}),
       {keys::right},
       {"needle"},
       1,
       0},
      {"an empty start line contributes nothing",
       text_with(12, {{0, ""}, {1, "needle"}}),
       {},
       {"needle"},
       1,
       0},
      {"a hit in the last line is not clamped",
       text_with(40, {{39, "needle"}}),
       {},
       {"needle"},
       39,
       0},
      {"C from the last line wraps to line 0",
       text_with(40, {{0, "needle"}, {39, "needle"}}),
       {},
       {"needle", "C"},
       0,
       0},
      {"C from the last line finds the last line again",
       text_with(40, {{39, "needle"}}),
       {},
       {"needle", "C"},
       39,
       0},
      {"small letters find capitals", text_with(12, {{6, "a HELLO b"}}), {}, {"hello"}, 6, 0},
      {"capitals find small letters", text_with(12, {{6, "a hello b"}}), {}, {"HeLLo"}, 6, 0},
      {"a colour code interrupts a word", text_with(12, {{3, "ab~0Ecd"}}), {}, {"abcd"}, 0, 0},
      {"a colour code is found as typed", text_with(12, {{3, "ab~0Ecd"}}), {}, {"~0e"}, 3, 0},
      {"a label marker is found as typed", text_with(12, {{3, "~#5 here"}}), {}, {"~#5"}, 3, 0},
      {"a failed start just before a hit", text_with(12, {{7, "nneedle"}}), {}, {"needle"}, 7, 0},
      {"a hit that ends its line", text_with(12, {{7, "x needle"}}), {}, {"needle"}, 7, 0},
      {"no hit across a line break",
       text_with(30, {{3, "x nee"}, {4, "dle y"}}),
       {keys::down},
       {"needle"},
       1,
       0},
      {"a first byte that differs in bit 5 only starts no hit",
       text_with(12, {{3, "`bc"}, {5, "@bc"}}),
       {},
       {"@bc"},
       5,
       0},
  };
  for (const walk_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(c.text);
    s.press(c.setup);
    for (const std::string& entry : c.entries) {
      std::uint64_t clears = s.calls("int10.07");
      if (entry == "C")
        s.press({c_key});
      else
        find(s, entry);
      EXPECT_EQ(s.calls("int10.07"), clears + 1) << "no full redraw after " << entry;
    }
    EXPECT_EQ(s.top_line(), c.top_line);
    EXPECT_EQ(s.column_offset(), c.column_offset);
  }
}

TEST_F(search, bytes_from_0x80_match_only_themselves) {
  // CP437 0x84 is a small a with diaeresis, 0x8E the capital: no folding between them.
  struct high_case {
    const char* name;
    std::uint8_t typed;
    std::int16_t top_line;
  };
  const high_case cases[] = {{"0x84", 0x84, 5}, {"0x8E", 0x8E, 9}};
  for (const high_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(text_with(12, {{5, "x\x84y"}, {9, "x\x8Ey"}}));
    s.press({f_key, keys::typed('x'), c.typed, keys::typed('y'), keys::enter});
    EXPECT_EQ(s.top_line(), c.top_line);
  }
}

TEST_F(search, the_entry_stays_upper_cased_in_the_record) {
  viewer_session& s = start(text_with(12, {{5, "abc"}}));
  find(s, "a~c");
  EXPECT_EQ(s.byte_at(viewer_layout::search_record + 1), 3);
  EXPECT_EQ(std::string(1, char(s.byte_at(viewer_layout::search_record + 2))) +
                char(s.byte_at(viewer_layout::search_record + 3)) +
                char(s.byte_at(viewer_layout::search_record + 4)),
            "A~C");
}

TEST_F(search, ctrl_c_selects_c) {
  viewer_session& s = start(text_with(12, {{4, "needle"}, {8, "needle"}}));
  find(s, "needle");
  s.press({0x2E03});
  EXPECT_EQ(s.top_line(), 8);
}

TEST_F(search, line_editing_at_the_prompt) {
  viewer_session& s = start(text_with(12, {{4, "needle one"}, {8, "needle two"}}));
  s.press({f_key});
  s.type("neex");
  s.press({keys::backspace});
  s.type("dle");
  s.press({keys::enter});
  EXPECT_EQ(s.top_line(), 4);
  // F3 copies the last entry, upper-cased as the record keeps it.
  s.press({f_key, f3});
  EXPECT_EQ(s.row_text(24).substr(15, 6), "NEEDLE");
  s.press({keys::enter});
  EXPECT_EQ(s.top_line(), 8);
}

TEST_F(search, label_jumps) {
  struct label_case {
    const char* name;
    std::string text;
    std::vector<std::uint16_t> keys;
    std::int16_t top_line;
    std::int16_t column_offset;
    bool raw = false;
  };
  const std::string two_markers = text_with(30, {{0, "~#1 first"}, {10, "~#1 second"}});
  const label_case cases[] = {
      {"F1 at a marker goes on to the next", two_markers, {keys::f(1)}, 10, 0},
      {"and after the last back to the first", two_markers, {keys::f(1), keys::f(1)}, 0, 0},
      {"the only marker is found again by the wrap pass",
       text_with(30, {{0, "~#1 only"}}),
       {keys::f(1)},
       0,
       0},
      {"a label with no marker moves nothing", two_markers, {keys::down, keys::f(5)}, 1, 0},
      {"an escaped tilde before a number sign is no marker",
       text_with(30, {{5, "~~#1"}}),
       {keys::f(1)},
       0,
       0},
      {"a tilde as label character begins a marker",
       text_with(30, {{5, "~#~#1 x"}}),
       {keys::f(1)},
       5,
       2,
       true},
      {"tilde and number sign at the end of a line",
       text_with(30, {{5, "ab~#"}, {6, "1"}}),
       {keys::f(1)},
       0,
       0,
       true},
      {"a colour code is passed over", text_with(30, {{5, "~0E~#1"}}), {keys::f(1)}, 5, 3},
      {"a marker in the last line is not clamped",
       text_with(40, {{39, "~#7"}}),
       {keys::f(7)},
       39,
       0},
      {"labels are compared exactly", text_with(30, {{5, "~#a"}, {9, "~#1"}}), {keys::f(1)}, 9, 0},
  };
  for (const label_case& c : cases) {
    SCOPED_TRACE(c.name);
    session_options options;
    options.raw_text = c.raw;
    viewer_session& s = start(c.text, options);
    std::uint64_t clears = s.calls("int10.07");
    s.press(c.keys);
    EXPECT_EQ(s.top_line(), c.top_line);
    EXPECT_EQ(s.column_offset(), c.column_offset);
    EXPECT_GT(s.calls("int10.07"), clears) << "no full redraw";
  }
}

TEST_F(search, each_function_key_looks_for_its_label_character) {
  // Line 2n holds the marker of Fn: "1" to "9", and "0" for F10.
  std::string text;
  for (int line = 0; line < 30; ++line) {
    int n = line / 2;
    if (line % 2 == 0 && n >= 1 && n <= 10)
      text += "~#" + std::string(1, char(n == 10 ? '0' : '0' + n)) + "\r\n";
    else
      text += "plain\r\n";
  }
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE("F" + std::to_string(n));
    viewer_session& s = start(text);
    s.press({keys::f(n)});
    EXPECT_EQ(s.top_line(), 2 * n);
  }
}

TEST_F(search, a_jump_to_a_marker_at_byte_q_shows_the_line_from_the_marker) {
  viewer_session& s = start(text_with(30, {{5, "abcdefghij~#3tail"}, {6, "0123456789ABCDEFGH"}}));
  s.press({keys::f(3)});
  EXPECT_EQ(s.top_line(), 5);
  EXPECT_EQ(s.column_offset(), 10);
  EXPECT_EQ(s.row_text(1), padded("tail"));
  EXPECT_EQ(s.row_text(2), padded("ABCDEFGH"));
  EXPECT_EQ(s.row_text(24), status_row("0006", "011"));
}

}  // namespace
}  // namespace viewer_tests
