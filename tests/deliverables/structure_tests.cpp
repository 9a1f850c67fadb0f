// The two guides as built, read in the PC the way a reader finds a way through them: PgDn brings
// every page on the 22-line grid to the top, every menu lists every place of its part with the
// keys that reach it, the contents page lists every part, every page PgDn passes ends in its
// footer, no page of the parts is left without a place, and the guide names the Row of each place
// that stands off the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "tests/deliverables/deliverable_run.h"
#include "tests/deliverables/document_source.h"
#include "tests/support/menu_structure.h"
#include "tests/support/pc_keys.h"

namespace deliverables_test {
namespace {

namespace keys = test_support::keys;

struct guide {
  std::string name;
  std::string program;
};

void PrintTo(const guide& g, std::ostream* out) { *out << g.program; }

std::vector<document::page_entry> places_of(const std::string& name) {
  std::string text = code_page_text(read_source(name).lines);
  return document::page_map_of({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The footer its Markdown source's front matter gives.
std::regex footer_of(const std::string& name) {
  std::ifstream in(std::filesystem::path(DELIVERABLES_SOURCE_DIR) / name / "document.md");
  std::string source{std::istreambuf_iterator<char>(in), {}};
  std::smatch m;
  static const std::regex footer_line("\nfooter: \"([^\"]*)\"\n");
  if (!std::regex_search(source, m, footer_line)) return std::regex("no footer in the source");
  return test_support::footer_pattern(m[1]);
}

std::string trimmed(const std::string& s) {
  std::size_t from = s.find_first_not_of(' ');
  return from == std::string::npos ? std::string() : s.substr(from);
}

class structure : public testing::TestWithParam<guide> {
 protected:
  deliverable_run run_{GetParam().program};
  std::vector<document::page_entry> places_ = places_of(GetParam().name);
  test_support::menu_reader reader_{[this](const std::vector<std::uint16_t>& path) {
                                      std::vector<std::uint16_t> keys = {keys::home};
                                      keys.insert(keys.end(), path.begin(), path.end());
                                      run_.press(keys);
                                      ASSERT_TRUE(run_.waiting()) << run_.last().message;
                                    },
                                    [this](int r) { return trimmed(run_.row(r)); },
                                    [this] { return run_.row_counter(); }};
};

std::string listed(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += "\n  " + p;
  return out;
}

TEST_P(structure, page_down_brings_every_page_on_the_grid_to_the_top) {
  ASSERT_FALSE(places_.empty());
  EXPECT_EQ(listed(test_support::page_down_problems(reader_, places_)), "");
}

TEST_P(structure, every_menu_lists_every_place_of_its_part_with_the_keys_that_reach_it) {
  ASSERT_TRUE(std::any_of(places_.begin(), places_.end(), test_support::is_part));
  EXPECT_EQ(listed(test_support::menu_problems(reader_, places_)), "");
}

TEST_P(structure, the_contents_page_lists_every_part) {
  int found = 0;
  EXPECT_EQ(listed(test_support::contents_problems(reader_, places_, found)), "");
  EXPECT_EQ(found, 1);
}

TEST_P(structure, every_page_that_page_down_passes_ends_in_its_footer) {
  EXPECT_EQ(listed(test_support::footer_problems(reader_, places_, footer_of(GetParam().name))),
            "");
}

// A page that overflows its 22 lines does not stop the build: its tail goes on to a page of its
// own, which keeps the grid and its footer but holds no place, so no key reaches it. From the
// first place to the last, every page on the grid holds one, or has one on the line above it (a
// marker above its heading).
TEST_P(structure, every_page_from_the_first_place_on_holds_a_place) {
  ASSERT_FALSE(places_.empty());
  std::vector<int> rows;
  for (const auto& place : places_) rows.push_back(place.row);
  std::sort(rows.begin(), rows.end());
  std::string problems;
  for (int top = rows.front() - (rows.front() - 1) % 22; top <= rows.back(); top += 22) {
    bool held = std::any_of(rows.begin(), rows.end(),
                            [top](int row) { return row >= top - 1 && row < top + 22; });
    if (!held) problems += "\n  the page at Row " + std::to_string(top) + " holds no place";
  }
  EXPECT_EQ(problems, "");
}

INSTANTIATE_TEST_SUITE_P(guides, structure,
                         testing::Values(guide{"guide", "GUIDE.EXE"},
                                         guide{"companion", "COMPANIO.EXE"}),
                         [](const auto& info) { return info.param.name; });

// The guide promises pages on the grid of 22 lines; where one is not, it says so by its Row, as
// foliant info's page map shows it.
TEST(guide, names_the_row_of_every_place_off_the_page_grid) {
  document_source source = read_source("guide");
  std::string shown;
  for (const std::string& line : source.lines) shown += shown_text(line) + "\n";
  int off_grid = 0;
  for (const auto& place : places_of("guide")) {
    if ((place.row - 1) % 22 == 0) continue;
    ++off_grid;
    std::regex row("(^|[^0-9])" + std::to_string(place.row) + "([^0-9]|$)");
    EXPECT_TRUE(std::regex_search(shown, row))
        << "\"" << place.heading << "\" at Row " << place.row << " is off the grid, unsaid";
  }
  EXPECT_GT(off_grid, 0);
}

}  // namespace
}  // namespace deliverables_test
