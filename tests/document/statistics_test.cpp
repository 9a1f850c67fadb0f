// Document figures on small texts whose figures follow from the markup rules.
#include "document/statistics.h"

#include <gtest/gtest.h>

#include "tests/document/bytes.h"

namespace {

using document::compute_statistics;
using marker = document::label_marker_place;

TEST(statistics, of_an_empty_text) {
  auto s = compute_statistics({});
  EXPECT_EQ(s.lines, 0);
  EXPECT_EQ(s.empty_lines, 0);
  EXPECT_EQ(s.longest_line, -1);
  EXPECT_FALSE(s.leading_colour_code);
  EXPECT_EQ(s.colour_codes, 0);
}

TEST(statistics, of_a_small_menu_page) {
  auto s = compute_statistics(
      bytes("~0EHello~~ world\r\n"  // 0: leading code, escaped tilde
            "\r\n"                  // 1: empty
            "~#1~07abc ~?\r\n"      // 2: marker 1, code 0x07, a tilde shown before '?'
            "\x0C\r\n"              // 3: form feed
            "~#~#1 ~0e~A\r\n"  // 4: marker '~' (then "#1" shown), code 0x0E, tilde before one digit
            "\r\n"));          // 5: empty
  EXPECT_EQ(s.lines, 6);
  EXPECT_EQ(s.empty_lines, 2);
  EXPECT_EQ(s.longest_line_length, 16);
  EXPECT_EQ(s.longest_line, 0);
  ASSERT_TRUE(s.leading_colour_code);
  EXPECT_EQ(*s.leading_colour_code, 0x0E);
  EXPECT_EQ(s.colour_codes, 3);
  EXPECT_EQ(s.colour_codes_by_attribute, (std::map<std::uint8_t, int>{{0x07, 1}, {0x0E, 2}}));
  EXPECT_EQ(s.label_markers, (std::vector<marker>{{2, '1'}, {4, '~'}}));
  EXPECT_EQ(s.escaped_tildes, 1);
  EXPECT_EQ(s.shown_tilde_lines, std::vector<int>{2});
  EXPECT_EQ(s.dropped_tilde_lines, std::vector<int>{4});
  EXPECT_EQ(s.form_feeds, 1);
  EXPECT_EQ(s.wide_lines, 0);
}

struct leading_case {
  const char* name;
  std::string text;
  int attribute;  // -1: none
};
void PrintTo(const leading_case& c, std::ostream* os) { *os << c.name; }

class leading_colour_code : public testing::TestWithParam<leading_case> {};

TEST_P(leading_colour_code, only_a_colour_code_in_the_first_three_bytes) {
  const auto& c = GetParam();
  auto s = compute_statistics(bytes(c.text));
  if (c.attribute < 0) {
    EXPECT_FALSE(s.leading_colour_code);
  } else {
    ASSERT_TRUE(s.leading_colour_code);
    EXPECT_EQ(*s.leading_colour_code, c.attribute);
  }
}

INSTANTIATE_TEST_SUITE_P(cases, leading_colour_code,
                         testing::Values(leading_case{"upper", "~0E\r\n", 0x0E},
                                         leading_case{"lower", "~0e\r\n", 0x0E},
                                         leading_case{"blink", "~8F\r\n", 0x8F},
                                         leading_case{"agreement", "~02x\r\n", 0x02},
                                         leading_case{"escaped_tilde", "~~0E\r\n", -1},
                                         leading_case{"label_marker", "~#0\r\n", -1},
                                         leading_case{"one_digit", "~Ex\r\n", -1},
                                         leading_case{"not_first", " ~0E\r\n", -1},
                                         leading_case{"high_byte", "~\xC1\xC2\r\n", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct width_case {
  const char* name;
  std::string line;  // without CR LF
  bool wide;
  bool only_trailing_blanks;
  int colour_codes_past_80;
};
void PrintTo(const width_case& c, std::ostream* os) { *os << c.name; }

class line_width : public testing::TestWithParam<width_case> {};

TEST_P(line_width, counts_shown_columns_as_the_painter_does) {
  const auto& c = GetParam();
  auto s = compute_statistics(bytes("first\r\n" + c.line + "\r\n"));
  EXPECT_EQ(s.wide_lines, c.wide ? 1 : 0);
  EXPECT_EQ(s.wide_only_through_trailing_blanks, c.wide && c.only_trailing_blanks ? 1 : 0);
  EXPECT_EQ(s.wide_lines_with_text_past_column_80,
            c.wide && !c.only_trailing_blanks ? std::vector<int>{1} : std::vector<int>{});
  EXPECT_EQ(int(s.colour_code_past_column_80_lines.size()), c.colour_codes_past_80);
}

const std::string x80(80, 'x');

INSTANTIATE_TEST_SUITE_P(
    cases, line_width,
    testing::Values(
        width_case{"exactly_80", x80, false, false, 0}, width_case{"81", x80 + "y", true, false, 0},
        width_case{"markup_takes_no_column", "~0E~#1" + x80 + "~07", false, false, 1},
        width_case{"escaped_tilde_is_one_column", std::string(79, 'x') + "~~~~", true, false, 0},
        width_case{"trailing_spaces", x80 + "     ", true, true, 0},
        width_case{"trailing_ff_blanks_and_markup", x80 + " \xFF~0A ", true, true, 1},
        width_case{"blank_then_text", x80 + " z", true, false, 0},
        width_case{"one_digit_tilde_shows_its_digit", std::string(79, 'x') + "~Az", true, false, 0},
        width_case{"lone_tilde_at_end", x80 + "~", true, false, 0},
        width_case{"long_in_bytes_narrow_on_screen",
                   std::string(40, 'x') + std::string(30, '~') + "~0F~0F~0F~0F~0F~0F~0F~0F", false,
                   false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(statistics, longest_line_counts_bytes_before_cr_lf_and_keeps_the_first) {
  auto s = compute_statistics(bytes("ab\r\n~0E~#1\r\nxyzxyz\r\n~~~~~~\r\n"));
  EXPECT_EQ(s.longest_line_length, 6);
  EXPECT_EQ(s.longest_line, 1);
}

TEST(statistics, counts_special_bytes) {
  auto s =
      compute_statistics(bytes(std::string("\x00\x00\t\x1A\x0C\xFF\xFF\xFF\x80\xB3 \r\n", 13)));
  EXPECT_EQ(s.nul_bytes, 2);
  EXPECT_EQ(s.tab_bytes, 1);
  EXPECT_EQ(s.eof_bytes, 1);
  EXPECT_EQ(s.form_feeds, 1);
  EXPECT_EQ(s.ff_bytes, 3);
  EXPECT_EQ(s.high_bytes, 5);
}

TEST(statistics, a_line_that_holds_only_a_marker_and_a_code_is_an_empty_row_but_no_empty_line) {
  auto s = compute_statistics(bytes("~#3~0A \r\n"));
  EXPECT_EQ(s.empty_lines, 0);
  EXPECT_EQ(s.label_markers, (std::vector<marker>{{0, '3'}}));
  EXPECT_EQ(s.colour_codes, 1);
}

}  // namespace
