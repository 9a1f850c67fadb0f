// The line table and document header: entry 0 at the text, one entry per line start, the end entry.
#include "document/line_table.h"

#include <gtest/gtest.h>
#include <viewer/viewer_layout.h>

#include "tests/document/bytes.h"

namespace {

struct table_case {
  const char* name;
  std::string text;
  std::vector<std::uint16_t> offsets;  // entries minus the text's position
};
void PrintTo(const table_case& c, std::ostream* os) { *os << c.name; }

class line_table : public testing::TestWithParam<table_case> {};

TEST_P(line_table, marks_every_line_start_and_the_end) {
  const auto& c = GetParam();
  const std::uint16_t at = viewer_layout::text;
  auto text = bytes(c.text);
  auto table = document::build_line_table(text, at);
  std::vector<std::uint16_t> expected;
  for (auto offset : c.offsets) expected.push_back(std::uint16_t(at + offset));
  EXPECT_EQ(table, expected);

  auto header = document::make_document_header(text, at, table);
  EXPECT_EQ(header.text_length, c.text.size());
  EXPECT_EQ(header.entry_count, std::int16_t(c.offsets.size()));
  EXPECT_EQ(header.line_table_address, at + c.text.size());
  EXPECT_EQ(table.back(), header.line_table_address) << "the end entry is the table's own address";
}

INSTANTIATE_TEST_SUITE_P(
    cases, line_table,
    testing::Values(table_case{"empty_text", "", {0}}, table_case{"one_line", "Hello\r\n", {0, 7}},
                    table_case{"one_empty_line", "\r\n", {0, 2}},
                    table_case{"empty_lines", "\r\n\r\n\r\n", {0, 2, 4, 6}},
                    table_case{"mixed", "ab\r\n\r\nxyz\r\n", {0, 4, 6, 11}},
                    // A CR or LF alone starts no line; validation refuses such texts.
                    table_case{"lone_cr_and_lf", "a\rb\nc\r\n", {0, 7}},
                    table_case{"cr_cr_lf", "a\r\r\nb\r\n", {0, 4, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
