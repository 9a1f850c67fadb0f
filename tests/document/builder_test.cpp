// The builder's one call: every problem of both inputs at once, each tagged with its input, and a
// program file only when there is no error.
#include "document/builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/program_file.h"
#include "tests/document/bytes.h"

namespace {

using document::build_input;

struct expected_problem {
  build_input input;
  int line;
  int column;
  const char* says;
};

struct builder_case {
  const char* name;
  std::string title;
  std::string text;
  std::vector<expected_problem> errors;
};
void PrintTo(const builder_case& c, std::ostream* os) { *os << c.name; }

class builder_refuses : public testing::TestWithParam<builder_case> {};

TEST_P(builder_refuses, with_every_error_tagged_by_its_input) {
  const auto& c = GetParam();
  auto result =
      document::build_program(bytes(c.title), bytes(c.text), document::text_encoding::utf8);
  EXPECT_FALSE(result.built());
  EXPECT_TRUE(result.file.empty());
  ASSERT_EQ(result.diagnostics.size(), c.errors.size());
  for (std::size_t i = 0; i < c.errors.size(); ++i) {
    const auto& got = result.diagnostics[i];
    const auto& want = c.errors[i];
    EXPECT_EQ(got.input, want.input) << got.problem.message;
    EXPECT_EQ(got.problem.kind, document::severity::error);
    EXPECT_EQ(got.problem.line, want.line) << got.problem.message;
    EXPECT_EQ(got.problem.column, want.column) << got.problem.message;
    EXPECT_NE(got.problem.message.find(want.says), std::string::npos) << got.problem.message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, builder_refuses,
    testing::Values(
        builder_case{
            "title_too_long_and_a_lone_cr",
            std::string(81, 'T'),
            "ok\nbad\rline\n",
            {{build_input::title, 1, 81, "the title is 81"}, {build_input::document, 2, 4, "CR"}}},
        builder_case{"unmappable_title_is_not_measured",
                     std::string(85, 'T') + "\u2713",
                     "ok\n",
                     {{build_input::title, 1, 86, "U+2713"}}},
        builder_case{
            "title_of_two_lines", "one\ntwo", "ok\n", {{build_input::title, 1, 4, "one line"}}},
        builder_case{"an_undecodable_document_is_checked_at_its_true_places",
                     "t",
                     "a\xFF\rb\n\u25D9\nlast ~#",
                     {{build_input::document, 1, 2, "invalid UTF-8"},
                      {build_input::document, 1, 3, "CR (0x0D) without an LF"},
                      {build_input::document, 2, 1, "U+25D9"},
                      {build_input::document, 3, 8, "no label character"}}},
        builder_case{
            "errors_of_the_document_in_text_order",
            "t",
            "\u20AC\n\u2713\n",
            {{build_input::document, 1, 1, "U+20AC"}, {build_input::document, 2, 1, "U+2713"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(builder, builds_from_utf8_sources_with_no_diagnostics) {
  auto result = document::build_program(bytes("Caf\u00E9"), bytes("\u2593 x\n"),
                                        document::text_encoding::utf8);
  ASSERT_TRUE(result.built());
  EXPECT_TRUE(result.diagnostics.empty());
  auto contents = document::read_program_file(result.file);
  EXPECT_EQ(as_string(contents.title), "Caf\x82");
  EXPECT_EQ(as_string(contents.text), "\xB2 x\r\n");
}

}  // namespace
