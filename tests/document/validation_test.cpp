// Document rules: every broken rule at its 1-based line and column, warnings apart from errors.
#include "document/validation.h"

#include <gtest/gtest.h>
#include <viewer/viewer_layout.h>

#include "document/segment_limits.h"
#include "tests/document/bytes.h"

namespace {

using document::severity;

struct expected_problem {
  severity kind;
  int line;
  int column;
  const char* says;
};

struct validation_case {
  const char* name;
  std::string text;
  std::vector<expected_problem> problems;
};
void PrintTo(const validation_case& c, std::ostream* os) { *os << c.name; }

class validation : public testing::TestWithParam<validation_case> {};

TEST_P(validation, reports_each_problem_at_its_place) {
  const auto& c = GetParam();
  auto found = document::validate_document(bytes(c.text));
  ASSERT_EQ(found.size(), c.problems.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& want = c.problems[i];
    SCOPED_TRACE(found[i].message);
    EXPECT_EQ(found[i].kind, want.kind) << "problem " << i;
    EXPECT_EQ(found[i].line, want.line) << "problem " << i;
    EXPECT_EQ(found[i].column, want.column) << "problem " << i;
    EXPECT_NE(found[i].message.find(want.says), std::string::npos) << "problem " << i;
  }
  EXPECT_EQ(document::has_errors(found),
            std::any_of(c.problems.begin(), c.problems.end(),
                        [](const auto& p) { return p.kind == severity::error; }));
}

constexpr auto E = severity::error;
constexpr auto W = severity::warning;

INSTANTIATE_TEST_SUITE_P(
    cases, validation,
    testing::Values(
        validation_case{"empty_text", "", {}}, validation_case{"one_empty_line", "\r\n", {}},
        validation_case{"all_markup_kinds", "~0E ok ~~3 ~#1 ~ x ~\r\n~#0\r\n~8f\xFF\r\n", {}},
        validation_case{"lone_cr", "abc\rdef\r\n", {{E, 1, 4, "CR (0x0D) without an LF"}}},
        validation_case{
            "lone_cr_at_end",
            "ok\r\nabc\r",
            {{E, 2, 4, "CR (0x0D) without an LF"}, {E, 2, 5, "does not end with CR LF"}}},
        validation_case{"lone_lf", "ok\r\nabc\ndef\r\n", {{E, 2, 4, "LF (0x0A) without a CR"}}},
        validation_case{"lf_line_ends_each_reported",
                        "a\nbb\n",
                        {{E, 1, 2, "LF (0x0A) without a CR"}, {E, 2, 3, "LF (0x0A) without a CR"}}},
        validation_case{"last_line_unended", "one\r\ntwo", {{E, 2, 4, "does not end with CR LF"}}},
        validation_case{"label_is_tilde", "ok\r\nx~#~1\r\n", {{E, 2, 4, "is a tilde"}}},
        validation_case{"marker_at_line_end", "ab~#\r\n", {{E, 1, 5, "no label character"}}},
        validation_case{"label_is_lone_cr",
                        "~#\rx\r\n",
                        {{E, 1, 3, "CR (0x0D) without an LF"}, {E, 1, 3, "is the CR"}}},
        validation_case{"escaped_tilde_then_hash_is_text", "~~#1 ~~#~\r\n", {}},
        validation_case{"one_hex_digit", "x~Ay\r\n", {{W, 1, 2, "write \"~~\" to show a tilde"}}},
        validation_case{"one_hex_digit_at_line_end",
                        "ok\r\nnote ~7\r\n",
                        {{W, 2, 6, "at the end of the line"}}},
        validation_case{"one_hex_digit_before_high_byte", "~A\x82\r\n", {{W, 1, 1, "~~"}}},
        validation_case{"warning_and_error_in_order",
                        "~Bz\r\nq\n",
                        {{W, 1, 1, "~~"}, {E, 2, 2, "LF (0x0A) without a CR"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Layout: what a reader can never see or reach, as warnings at its place.
std::string columns(int n, char c = 'x') { return std::string(std::size_t(n), c); }

INSTANTIATE_TEST_SUITE_P(
    layout, validation,
    testing::Values(
        validation_case{"tab", "ab\tc\r\n", {{W, 1, 3, "a TAB (0x09) in this line shows"}}},
        validation_case{"tabs_of_a_line_in_one_warning",
                        "ok\r\n\tx\ty\t\r\n",
                        {{W, 2, 1, "3 TABs (0x09) in this line show"}}},
        validation_case{"column_1100_is_the_last_seen", columns(1100) + "\r\n", {}},
        validation_case{"text_past_column_1100",
                        "a\r\n" + columns(1100) + "yz\r\n",
                        {{W, 2, 1101, "text past column 1100 can never be seen"}}},
        validation_case{"markup_takes_no_column",
                        "~1F~#1" + columns(1098) + "~0E~~yz\r\n",
                        {{W, 1, 1111, "past column 1100"}}},
        validation_case{"blanks_past_column_1100_hide_nothing",
                        columns(1100) + columns(40, ' ') + "\xFF\r\n",
                        {}},
        validation_case{"second_marker_of_a_character_in_a_line",
                        "~#1\r\n~#2 two ~#2 and ~#1\r\n",
                        {{W, 2, 9,
                          "F2 never reaches the label marker \"~#2\" first: the marker at "
                          "2:1, earlier in the same line, always wins"}}},
        validation_case{"markers_of_one_character_in_their_own_lines", "~#1a\r\n~#1b\r\n", {}},
        validation_case{"marker_no_key_reaches",
                        "~#0 ~#9 ~#A\r\n",
                        {{W, 1, 9, "no key reaches the label marker \"~#A\""}}},
        validation_case{"tilde_label_is_an_error_only", "~#~\r\n", {{E, 1, 3, "is a tilde"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(validation_layout, names_ten_lines_of_a_kind_and_counts_the_rest) {
  std::string text;
  for (int i = 0; i < 14; ++i) text += "\tx\r\n";
  text += columns(1101) + "\r\n";
  auto found = document::validate_document(bytes(text));
  ASSERT_EQ(found.size(), 12u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(found[i].line, i + 1);
  EXPECT_EQ(found[10].line, 11);
  EXPECT_NE(found[10].message.find("4 more lines hold TABs from here on"), std::string::npos)
      << found[10].message;
  EXPECT_EQ(found[11].line, 15);
  EXPECT_NE(found[11].message.find("past column 1100"), std::string::npos);
}

// One line of n bytes, CR LF included.
// Blanks, so that the line holds no text past the last column a view shows.
std::vector<std::uint8_t> one_line(std::size_t n) {
  std::vector<std::uint8_t> text(n - 2, ' ');
  text.push_back('\r');
  text.push_back('\n');
  return text;
}

TEST(validation_size, the_largest_one_line_document_ends_exactly_at_the_stack_reserve) {
  // Text and two table entries end at stack_limit, the lowest byte the stack may reach.
  std::size_t largest = document::stack_limit - viewer_layout::text - 4;
  EXPECT_FALSE(document::has_errors(document::validate_document(one_line(largest))));
  auto found = document::validate_document(one_line(largest + 1));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 1);
  EXPECT_NE(found[0].message.find("1 byte too large"), std::string::npos) << found[0].message;

  found = document::validate_document(one_line(largest + 700));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].message.find("700 bytes too large"), std::string::npos) << found[0].message;
  EXPECT_GE(document::stack_reserve, 2048u);
}

TEST(validation_size, names_the_first_line_that_does_not_fit) {
  // Lines "x" CR LF cost 3 text bytes and 2 table bytes each, on top of the end entry.
  std::size_t room = document::stack_limit - viewer_layout::text - 2;
  std::size_t fitting = room / 5;
  std::vector<std::uint8_t> text;
  for (std::size_t i = 0; i < fitting + 10; ++i) text.insert(text.end(), {'x', '\r', '\n'});
  auto found = document::validate_document(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, int(fitting) + 1);
  std::size_t excess =
      viewer_layout::text + text.size() + 2 * (fitting + 11) - document::stack_limit;
  EXPECT_NE(found[0].message.find(std::to_string(excess) + " bytes too large"), std::string::npos)
      << found[0].message;
}

}  // namespace
