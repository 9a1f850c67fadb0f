// Screen painting through the PC: markup as painted, line width, the clear's attribute, the leading
// colour code, the title and status rows, the attribute carried between lines and paints, and the
// BIOS calls a paint costs.
#include "tests/viewer/viewer_test.h"

namespace viewer_tests {
namespace {

using painting = viewer_test;

struct markup_case {
  const char* name;
  std::string body;
  std::string shown;             // the characters from column 0
  std::string shown_attributes;  // one per shown character
  std::uint8_t attribute_after;  // current_attribute once the line is painted
  bool raw = false;              // a body the builder refuses; placed in the image as it is
};

TEST_F(painting, markup_as_painted) {
  const markup_case cases[] = {
      {"escaped tilde", "a~~b", "a~b", "\x07\x07\x07", 0x07},
      {"escaped tilde before hex digits", "~~0E", "~0E", "\x07\x07\x07", 0x07},
      {"label marker", "a~#1b", "ab", "\x07\x07", 0x07},
      {"label marker with a character no key reaches", "a~#zb", "ab", "\x07\x07", 0x07},
      {"colour code in capitals", "~0Eabc", "abc", "\x0E\x0E\x0E", 0x0E},
      {"colour code in small letters", "~0eabc", "abc", "\x0E\x0E\x0E", 0x0E},
      {"first digit 8 to F sets blink", "~8Fab", "ab", "\x8F\x8F", 0x8F},
      {"small first digit", "~c1ab", "ab", "\xC1\xC1", 0xC1},
      {"codes within the line", "a~1Bb~f0c", "abc", "\x07\x1B\xF0", 0xF0},
      {"tilde and one hex digit", "~5x", "5x", "\x07\x07", 0x07, true},
      {"tilde before a blank", "~ a", "~ a", "\x07\x07\x07", 0x07},
      {"tilde before a byte from 0x80", "~\xB0", "~\xB0", "\x07\x07", 0x07},
      {"tilde as the last byte", "ab~", "ab~", "\x07\x07\x07", 0x07},
      {"tilde and number sign as the last two bytes", "ab~#", "ab", "\x07\x07", 0x07, true},
      {"tilde as label character", "~#~x", "x", "\x07", 0x07, true},
      {"markup and blanks only", "~#1 ~0A ", "  ", "\x07\x0A", 0x0A},
      {"control bytes as glyphs", std::string("\x09\x0C\x1A\x00\xFF", 5),
       std::string("\x09\x0C\x1A\x00\xFF", 5), "\x07\x07\x07\x07\x07", 0x07},
  };
  for (const markup_case& c : cases) {
    SCOPED_TRACE(c.name);
    session_options options;
    options.raw_text = c.raw;
    // Line 0 is plain, so no leading colour code: the window is cleared in 0x07.
    viewer_session& s = start(lines({"plain", c.body}), options);
    EXPECT_EQ(s.row_text(2), padded(c.shown));
    EXPECT_EQ(s.row_attributes(2), c.shown_attributes + attributes(0x07, int(80 - c.shown.size())));
    EXPECT_EQ(s.current_attribute(), c.attribute_after);
  }
}

TEST_F(painting, line_width) {
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += char('a' + i % 26);
  struct width_case {
    const char* name;
    std::string first_line;
    std::string row_1;
    std::string row_1_attributes;
    std::uint8_t attribute_of_next_line;
  };
  const width_case cases[] = {
      {"80 shown characters fill columns 0 to 79", eighty, eighty, attributes(0x07), 0x07},
      {"the 81st shown character does not show", eighty + "Z", eighty, attributes(0x07), 0x07},
      {"markup takes no column", "x~0A" + eighty, "x" + eighty.substr(0, 79),
       "\x07" + attributes(0x0A, 79), 0x0A},
      {"a colour code after the 80th shown character is not applied", eighty + "~0Cy", eighty,
       attributes(0x07), 0x07},
  };
  for (const width_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(lines({c.first_line, "next"}));
    EXPECT_EQ(s.row_text(1), c.row_1);
    EXPECT_EQ(s.row_attributes(1), c.row_1_attributes);
    EXPECT_EQ(s.row_text(2), padded("next"));
    EXPECT_EQ(s.attribute(2, 0), c.attribute_of_next_line);
    // Title, the two lines, status: nothing written beyond the 80th character.
    EXPECT_EQ(s.calls("int10.09"), 80u + 80u + 4u + 80u);
  }
}

TEST_F(painting, rows_below_the_last_line_stay_blank_in_the_attribute_of_the_clear) {
  struct clear_case {
    const char* name;
    std::string text;
    std::uint8_t clear_attribute;
  };
  const clear_case cases[] = {
      {"no leading colour code", lines({"a", "b"}), 0x07},
      {"leading colour code", lines({"~1Fa", "b"}), 0x1F},
  };
  for (const clear_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(c.text);
    EXPECT_EQ(s.row_text(2), padded("b"));
    for (int row = 3; row <= 23; ++row) {
      EXPECT_EQ(s.row_text(row), padded("")) << "row " << row;
      EXPECT_EQ(s.row_attributes(row), attributes(c.clear_attribute)) << "row " << row;
    }
    EXPECT_EQ(s.row_attributes(2).substr(1), attributes(c.clear_attribute, 79));
  }
}

TEST_F(painting, leading_colour_code) {
  struct leading_case {
    const char* name;
    std::string text;
    std::uint8_t clear_attribute;
    bool raw = false;
  };
  const leading_case cases[] = {
      {"colour code", lines({"~0Eab"}), 0x0E},
      {"colour code in small letters with blink", lines({"~8fab"}), 0x8F},
      {"escaped tilde", lines({"~~0Eab"}), 0x07},
      {"label marker", lines({"~#1~0Eab"}), 0x07},
      {"tilde and one hex digit", lines({"~5xb"}), 0x07, true},
      {"tilde and a byte that is no hex digit", lines({"~x0Eab"}), 0x07},
      {"no tilde", lines({"ab"}), 0x07},
      {"empty text", "", 0x07},
  };
  for (const leading_case& c : cases) {
    SCOPED_TRACE(c.name);
    session_options options;
    options.raw_text = c.raw;
    viewer_session& s = start(c.text, options);
    // Cells that no line reaches show the attribute the window was cleared in.
    EXPECT_EQ(s.row_attributes(23), attributes(c.clear_attribute));
    EXPECT_EQ(s.attribute(1, 79), c.clear_attribute);
  }
}

TEST_F(painting, title_row) {
  struct title_case {
    const char* name;
    std::string title;
    std::string row;  // the 80 title bytes as the builder centres them with NUL bytes
  };
  std::string full;
  for (int i = 0; i < 80; ++i) full += char('A' + i % 26);
  const title_case cases[] = {
      {"a tilde shows as itself", "A~B", std::string(38, '\0') + "A~B" + std::string(39, '\0')},
      {"80 characters fill the row", full, full},
      {"an empty title is 80 NUL bytes", "", std::string(80, '\0')},
  };
  for (const title_case& c : cases) {
    SCOPED_TRACE(c.name);
    session_options options;
    options.title = c.title;
    viewer_session& s = start(lines({"~0Etext"}), options);
    EXPECT_EQ(s.row_text(0), c.row);
    EXPECT_EQ(s.row_attributes(0), attributes(0x0F));
  }
}

TEST_F(painting, status_row_and_cursor_after_start_up) {
  viewer_session& s = start(lines({"~0Aone", "two"}));
  EXPECT_EQ(s.row_text(24), status_row("0001", "001"));
  EXPECT_EQ(s.row_attributes(24), attributes(0x0F));
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(s.cursor_column(), 79);
}

TEST_F(painting, status_fields) {
  struct field_case {
    const char* name;
    int line_count;
    std::vector<std::uint16_t> keys;
    const char* row_field;
    const char* column_field;
  };
  std::vector<std::uint16_t> right_49(49, keys::right);
  std::vector<std::uint16_t> right_50(50, keys::right);
  std::vector<std::uint16_t> right_51(51, keys::right);
  const field_case cases[] = {
      {"page down", 100, {keys::page_down}, "0023", "001"},
      {"three steps right", 100, {keys::right, keys::right, keys::right}, "0001", "061"},
      {"last page of 859 lines, one step right", 859, {keys::end, keys::right}, "0837", "021"},
      {"column offset 980", 30, right_49, "0001", "981"},
      // Col has three digits: 1001 and 1021 do not fit and show as its largest number.
      {"column offset 1000", 30, right_50, "0001", "999"},
      {"column offset 1020", 30, right_51, "0001", "999"},
  };
  for (const field_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(numbered_lines(c.line_count));
    s.press(c.keys);
    EXPECT_EQ(s.row_text(24), status_row(c.row_field, c.column_field));
    EXPECT_EQ(s.cursor_row(), 24);
    EXPECT_EQ(s.cursor_column(), 79);
  }
}

TEST_F(painting, row_field_beyond_four_digits_shows_9999) {
  // 10100 empty lines: the last page starts at line 10077, shown as line 10078.
  std::string text;
  for (int i = 0; i < 10100; ++i) text += "\r\n";
  viewer_session& s = start(text);
  s.press({keys::end});
  EXPECT_EQ(s.top_line(), 10077);
  EXPECT_EQ(s.row_text(24), status_row("9999", "001"));
}

TEST_F(painting, current_attribute_carries_from_line_to_line) {
  viewer_session& s = start(lines({"x~0Aab", "cd"}));
  EXPECT_EQ(s.row_attributes(1).substr(0, 3), "\x07\x0A\x0A");
  EXPECT_EQ(s.row_attributes(2).substr(0, 2), "\x0A\x0A");
}

TEST_F(painting, current_attribute_carries_from_paint_to_paint) {
  std::string text = numbered_lines(22) + lines({"~0Clast", "beyond"});
  viewer_session& s = start(text);
  EXPECT_EQ(s.current_attribute(), 0x0C);  // line 22, on row 23, was painted last
  EXPECT_EQ(s.attribute(1, 0), 0x07);
  s.press({keys::left});  // a full redraw of the same page
  EXPECT_EQ(s.row_text(1), padded("line 0"));
  EXPECT_EQ(s.row_attributes(1), attributes(0x0C));  // cleared and painted in the carried 0x0C
  EXPECT_EQ(s.row_attributes(23), attributes(0x0C));
}

TEST_F(painting, each_shown_character_costs_one_set_cursor_and_one_write) {
  // Shown characters: 3 + 2 + 2 + 0 + 0 + 1.
  viewer_session& s = start(lines({"abc", "~0Ede", "~~x", "", "~#1", "~"}));
  const std::uint64_t per_redraw = 80 + 8 + 80;  // title, text, status
  EXPECT_EQ(s.calls("int10.07"), 1u);            // the one clear of the window
  EXPECT_EQ(s.calls("int10.06"), 0u);
  EXPECT_EQ(s.calls("int10.02"), per_redraw);
  EXPECT_EQ(s.calls("int10.09"), per_redraw);
  EXPECT_EQ(s.calls("int10.0e"), 0u);
  s.press({keys::left});
  EXPECT_EQ(s.calls("int10.07"), 2u);
  EXPECT_EQ(s.calls("int10.02"), 2 * per_redraw);
  EXPECT_EQ(s.calls("int10.09"), 2 * per_redraw);
}

}  // namespace
}  // namespace viewer_tests
