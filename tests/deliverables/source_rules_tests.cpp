// The deliverables' sources against the rules their documents keep: marker lines and labels, the
// leading colour code, line counts, and the agreement's plain-text layout for printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/deliverables/document_source.h"

namespace deliverables_test {
namespace {

struct deliverable_rules {
  std::string name;
  int lines;
  std::string leading_code;  // the first three bytes of the text
  std::vector<label_marker> markers;
};
void PrintTo(const deliverable_rules& r, std::ostream* os) { *os << r.name; }

// Line indexes from 0 and label characters: four runs in the guide, each opening with a marker 0
// for its menu; in the companion only the first run opens with one.
const std::vector<deliverable_rules> rules = {
    {"guide", 859, "~0E", {{154, '0'}, {176, '1'}, {198, '2'}, {220, '3'}, {242, '4'}, {264, '5'},
                           {286, '0'}, {308, '1'}, {330, '2'}, {352, '3'}, {374, '4'}, {396, '5'},
                           {418, '6'}, {440, '0'}, {462, '1'}, {484, '2'}, {506, '3'}, {528, '4'},
                           {550, '5'}, {572, '6'}, {594, '7'}, {616, '8'}, {638, '0'}, {640, '1'},
                           {659, '1'}, {682, '2'}, {704, '3'}, {726, '4'}, {748, '5'}, {770, '6'},
                           {792, '7'}, {814, '8'}, {837, '9'}}},
    {"companion", 551, "~8F", {{110, '0'}, {132, '1'}, {154, '2'}, {176, '3'}, {198, '4'},
                               {220, '5'}, {242, '1'}, {264, '2'}, {286, '3'}, {308, '4'},
                               {330, '5'}, {352, '6'}, {374, '7'}, {396, '8'}, {418, '1'},
                               {440, '2'}, {462, '3'}, {484, '4'}, {506, '8'}, {528, '9'}}},
    {"agreement", 316, "~02", {}},
};

class source_rules : public testing::TestWithParam<deliverable_rules> {};

TEST_P(source_rules, has_its_line_count_and_leading_colour_code) {
  const auto& expected = GetParam();
  document_source source = read_source(expected.name);
  EXPECT_EQ(int(source.lines.size()), expected.lines);
  EXPECT_EQ(source.raw.substr(0, 3), expected.leading_code);
  EXPECT_EQ(source.raw.find('\r'), std::string::npos) << "sources use LF line ends";
}

TEST_P(source_rules, has_its_markers_at_byte_0_of_lines_that_show_blank) {
  const auto& expected = GetParam();
  document_source source = read_source(expected.name);
  EXPECT_EQ(markers_of(source.lines), expected.markers);
  for (const label_marker& marker : expected.markers) {
    const std::string& line = source.lines.at(marker.line);
    SCOPED_TRACE("line " + std::to_string(marker.line));
    EXPECT_EQ(line.substr(0, 2), "~#");
    EXPECT_EQ(shown_text(line), "") << "a marker line shows as a blank row";
    EXPECT_LE(colour_codes_of(line).size(), 1u);
    EXPECT_LE(line.size(), 3u + 3u + 1u) << "the marker, at most one colour code and one blank";
  }
}

TEST_P(source_rules, writes_every_tilde_as_markup_or_before_a_byte_that_begins_none) {
  document_source source = read_source(GetParam().name);
  auto hex_digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (std::size_t n = 0; n < source.lines.size(); ++n) {
    const std::string& line = source.lines[n];
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '~') continue;
      SCOPED_TRACE("line " + std::to_string(n) + " byte " + std::to_string(i));
      char next = i + 1 < line.size() ? line[i + 1] : '\0';
      if (next == '~') {
        ++i;
      } else if (next == '#') {
        EXPECT_EQ(i, 0u) << "markers stand at byte 0";
        i += 2;
      } else if (std::isxdigit(static_cast<unsigned char>(next))) {
        // A colour code in capitals; a tilde before one hex digit alone would vanish.
        ASSERT_LT(i + 2, line.size()) << "a tilde and one hex digit end the line";
        EXPECT_TRUE(hex_digit(next) && hex_digit(line[i + 2]))
            << "colour code " << line.substr(i, 3) << " must be two upper-case hex digits";
        i += 2;
      }
    }
  }
}

TEST_P(source_rules, has_no_nul_tab_or_end_of_file_byte) {
  document_source source = read_source(GetParam().name);
  for (char c : {'\0', '\t', '\x1a'}) EXPECT_EQ(source.raw.find(c), std::string::npos) << int(c);
}

INSTANTIATE_TEST_SUITE_P(deliverables, source_rules, testing::ValuesIn(rules),
                         [](const auto& info) { return info.param.name; });

TEST(titles, fit_the_title_row_and_the_guides_share_theirs) {
  document_source guide = read_source("guide");
  document_source companion = read_source("companion");
  document_source agreement = read_source("agreement");
  for (const auto* source : {&guide, &companion, &agreement}) {
    EXPECT_LE(source->title.size(), 80u) << source->title;
    EXPECT_EQ(source->title.find('\n'), std::string::npos) << source->title;
  }
  EXPECT_EQ(guide.title, companion.title);
  EXPECT_NE(agreement.title, guide.title);
}

TEST(guides, end_with_the_closing_arrow) {
  for (const char* name : {"guide", "companion"}) {
    document_source source = read_source(name);
    EXPECT_NE(shown_text(source.lines.back()).find("\u2193"), std::string::npos) << name;
  }
}

// The guide frames everything with single lines; the companion uses double lines as well.
TEST(guides, draw_their_frames_in_their_own_line_styles) {
  struct style {
    const char* name;
    bool double_lines;
  };
  for (style expected : {style{"guide", false}, style{"companion", true}}) {
    document_source source = read_source(expected.name);
    SCOPED_TRACE(expected.name);
    EXPECT_NE(source.raw.find("\u250c"), std::string::npos) << "a single-line corner";
    EXPECT_NE(source.raw.find("\u2500"), std::string::npos) << "a single line";
    EXPECT_EQ(source.raw.find("\u2554") != std::string::npos, expected.double_lines);
    EXPECT_EQ(source.raw.find("\u2550") != std::string::npos, expected.double_lines);
  }
}

// The agreement is printed as it is stored, so it keeps to what a printer takes: short ASCII lines,
// no colour but the leading code, and a form feed alone on its line at every page end.
TEST(agreement, is_plain_printable_text_with_six_page_ends) {
  document_source source = read_source("agreement");
  std::vector<int> form_feeds;
  for (std::size_t n = 0; n < source.lines.size(); ++n) {
    const std::string& line = source.lines[n];
    SCOPED_TRACE("line " + std::to_string(n));
    EXPECT_LE(line.size(), 74u);
    EXPECT_TRUE(std::all_of(line.begin(), line.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_EQ(line.find('~', n == 0 ? 3 : 0), std::string::npos) << "no markup but ~02";
    if (line.find('\f') != std::string::npos) {
      EXPECT_EQ(line, "\f") << "a form feed stands alone on its line";
      form_feeds.push_back(int(n));
    }
  }
  ASSERT_EQ(form_feeds.size(), 6u);
  EXPECT_EQ(form_feeds.back(), int(source.lines.size()) - 1);
}

}  // namespace
}  // namespace deliverables_test
