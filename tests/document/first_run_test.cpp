// A program file from the builder runs in the PC: DOS loads it, the viewer paints the title row
// and the first text line, and waits for its first key.
#include <gtest/gtest.h>

#include "document/program_file.h"
#include "platform/pc/machine.h"

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

struct first_run_case {
  const char* name;
  std::string title;
  std::string text;
};
void PrintTo(const first_run_case& c, std::ostream* os) { *os << c.name; }

class first_run : public testing::TestWithParam<first_run_case> {};

TEST_P(first_run, loads_paints_and_waits_for_a_key) {
  const auto& c = GetParam();
  auto file = document::build_program_file(bytes(c.title), bytes(c.text));
  pc::machine machine;
  machine.load(file);
  auto result = machine.run();
  ASSERT_EQ(result.reason, pc::stop_reason::waiting) << result.message;

  auto screen = machine.memory().subspan(pc::screen_address, 80 * 25 * 2);
  auto cell = [&](int row, int column) { return screen[2 * (row * 80 + column)]; };
  auto attribute = [&](int row, int column) { return screen[2 * (row * 80 + column) + 1]; };
  // The title row: the field's bytes, centred with NUL bytes, in attribute 0x0F.
  std::size_t before = (80 - c.title.size()) / 2;
  for (std::size_t i = 0; i < c.title.size(); ++i) {
    EXPECT_EQ(cell(0, int(before + i)), std::uint8_t(c.title[i])) << "title column " << before + i;
  }
  EXPECT_EQ(attribute(0, 0), 0x0F);
  // Row 1 shows line 0 without its markup.
  const std::string first = "Hello";
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(cell(1, int(i)), first[i]) << "column " << i;
  // paint_status leaves the cursor at the end of the status row.
  EXPECT_EQ(machine.cursor_row(), 24);
  EXPECT_EQ(machine.cursor_column(), 79);
}

INSTANTIATE_TEST_SUITE_P(cases, first_run,
                         testing::Values(first_run_case{"plain", "A title", "Hello\r\nworld\r\n"},
                                         first_run_case{"coloured_full_title", std::string(80, '='),
                                                        "~0EHello~#1\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(first_run, the_leading_colour_code_sets_the_attribute_of_the_first_line) {
  auto file = document::build_program_file(bytes("t"), bytes("~1EHello\r\n"));
  pc::machine machine;
  machine.load(file);
  ASSERT_EQ(machine.run().reason, pc::stop_reason::waiting);
  auto screen = machine.memory().subspan(pc::screen_address, 80 * 25 * 2);
  EXPECT_EQ(screen[2 * 80], 'H');
  EXPECT_EQ(screen[2 * 80 + 1], 0x1E);
  EXPECT_EQ(screen[2 * (2 * 80) + 1], 0x1E) << "the window is cleared in the leading attribute";
}

}  // namespace
