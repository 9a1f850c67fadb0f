// Paging through the deliverables in the PC: PgDn from the first line brings every marker line at a
// multiple of 22 to row 1, showing the same page as the function key that jumps there; End shows
// the last line on row 23.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/deliverables/deliverable_run.h"
#include "tests/deliverables/document_source.h"
#include "tests/support/pc_keys.h"

namespace deliverables_test {
namespace {

namespace keys = test_support::keys;

constexpr int page_step = 22;  // PgDn and PgUp move 22 lines
constexpr int window_rows = 23;

struct deliverable {
  std::string name;
  std::string program;
};

void PrintTo(const deliverable& d, std::ostream* out) { *out << d.program; }

const std::vector<deliverable> all = {
    {"guide", "GUIDE.EXE"}, {"companion", "COMPANIO.EXE"}, {"agreement", "AGREEMNT.EXE"}};

std::vector<std::string> window(const deliverable_run& run) {
  std::vector<std::string> rows;
  for (int r = 1; r <= window_rows; ++r) rows.push_back(run.row(r));
  return rows;
}

class paging : public testing::TestWithParam<deliverable> {};
class paging_to_markers : public testing::TestWithParam<deliverable> {};

TEST_P(paging_to_markers, page_down_reaches_each_marker_line_at_a_multiple_of_22_as_its_key_does) {
  document_source source = read_source(GetParam().name);
  std::vector<label_marker> markers = markers_of(source.lines);
  ASSERT_FALSE(markers.empty());
  for (const label_marker& marker : markers) {
    if (marker.line % page_step != 0) continue;
    SCOPED_TRACE("marker " + std::string(1, marker.label) + " at line " +
                 std::to_string(marker.line));
    int pages = marker.line / page_step;
    deliverable_run paged(GetParam().program);
    paged.press(std::vector<std::uint16_t>(pages, keys::page_down));
    ASSERT_TRUE(paged.waiting()) << paged.last().message;
    EXPECT_EQ(paged.row_counter(), marker.line + 1);
    EXPECT_EQ(paged.row(1), "");

    // From the page before, the marker's key looks forward and lands on the same line.
    std::vector<std::uint16_t> path(pages - 1, keys::page_down);
    int key = marker.label == '0' ? 10 : marker.label - '0';
    path.push_back(keys::f(key));
    deliverable_run jumped(GetParam().program);
    jumped.press(path);
    ASSERT_TRUE(jumped.waiting()) << jumped.last().message;
    EXPECT_EQ(jumped.row_counter(), marker.line + 1);
    EXPECT_EQ(window(jumped), window(paged));
  }
}

TEST_P(paging, end_shows_the_last_line_on_row_23) {
  document_source source = read_source(GetParam().name);
  int lines = int(source.lines.size());
  deliverable_run run(GetParam().program);
  run.press({keys::end});
  ASSERT_TRUE(run.waiting()) << run.last().message;
  // The last top line is the one 22 lines above the last line.
  EXPECT_EQ(run.row_counter(), lines - window_rows + 1);
  EXPECT_EQ(run.col_counter(), 1);
  EXPECT_EQ(run.row(window_rows), shown_text(source.lines.back()));

  // PgDn on the last page stays there.
  run.press({keys::page_down});
  EXPECT_EQ(run.row_counter(), lines - window_rows + 1);
}

INSTANTIATE_TEST_SUITE_P(deliverables, paging, testing::ValuesIn(all),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(guides, paging_to_markers, testing::Values(all[0], all[1]),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace deliverables_test
