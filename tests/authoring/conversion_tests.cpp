// Small Markdown sources against the exact document lines they give: wrapping and justification,
// lists, quotes, code, tables, tildes, transliteration, pages, markers, menus and footers, and the
// errors a source can cause, at their line and column.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "authoring/markdown_document.h"
#include "document/encoding.h"

namespace {

// The document's code page 437 lines as UTF-8, so the cases read as the screen shows them.
std::vector<std::string> lines_of(const std::string& bytes) {
  // The bytes are viewed as unsigned because code page 437 uses values past 127, which a plain
  // char may hold as negative numbers. The headings test below requires a CR before each LF of the
  // raw text, yet the expected lines hold none, so cutting at LF alone counts on the conversion
  // not handing the CR on.
  std::string text = document::cp437_to_utf8(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, true);
  std::vector<std::string> lines;
  std::size_t from = 0;
  // The loop ends when from reaches the size, so the LF that closes the text adds no empty entry
  // after it. It counts on the text ending in LF: "a\n\nb\n" gives "a", "" and "b", and an empty
  // text gives no lines.
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// Narrow text makes the wrapping visible; the styles are set so each element has its own code.
const std::string narrow =
    "---\nwidth: 20\nmargin: 1\nstyles:\n  text: 02\n  emphasis: 0A\n  strong: 0F\n  code: 03\n"
    "  code_block: 07\n  table: 07\n  table_header: 07\n  heading: 0B\n  part: 0E\n"
    "  menu_key: 0A\n  menu_entry: 07\n  footer: 08\n  subheading: 0D\n---\n";

// One source with its complete expected output. The name also becomes the name of the generated
// test, so it has to be unique within the suite and made of letters, digits and underscores, as
// GoogleTest demands.
struct text_case {
  std::string name;
  std::string markdown;  // after the narrow front matter
  std::vector<std::string> lines;
  // Defaulted so that the ragged cases can leave it out; a case that wants justification passes
  // true as its fourth value.
  bool justified = false;  // the front matter sets justify: true
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// text_case. With it a failure shows the name of the case instead of a dump of the struct's bytes.
void PrintTo(const text_case& c, std::ostream* out) { *out << c.name; }

// An empty fixture: it merely ties the suite's name to the type of its parameter, and the cases
// come from the instantiation further down.
class converts : public testing::TestWithParam<text_case> {};

// Compares the whole output, so a missing blank line, a stray colour code or an extra line at the
// end fails the case just as wrong text does.
TEST_P(converts, to_exactly_these_lines) {
  // substr(4) drops the opening "---\n" of the narrow front matter, which is four bytes, so that a
  // new opening and the justify line can go before its first key. Putting them before the whole of
  // it would close the front matter after one line.
  std::string front = GetParam().justified ? "---\njustify: true\n" + narrow.substr(4) : narrow;
  auto result = authoring::convert_markdown(front + GetParam().markdown, {});
  // Stops here on failure, as comparing the lines would tell nothing more. The check for an empty
  // list keeps the message from indexing a problem that is not there.
  ASSERT_TRUE(result.ok()) << (result.problems.empty() ? "" : result.problems[0].message);
  EXPECT_EQ(lines_of(result.text), GetParam().lines);
}

// A blank put in by justification differs in the output from a blank of the source, so the cases
// can tell which of the two stands where.
const std::string nb = "\u00A0";  // the 0xFF blank of justification

// A run of n such blanks; zero or less gives an empty string. The repetition is of a string, since
// the character takes two bytes in UTF-8.
std::string nbs(int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += nb;
  return r;
}

// n is a number of screen columns, not of bytes: a box-drawing character takes three bytes in
// UTF-8 but one column on the screen.
std::string line(int n, const std::string& piece = "\u2500") {
  std::string r;
  for (int i = 0; i < n; ++i) r += piece;
  return r;
}

// In the expected lines "~" and two hex digits set the colour, "~~" is a tilde to show, and the
// leading blank is the margin of 1, outside the width of 20. Worked widths: the cells "ccc" and
// "bb" get a blank on both sides, so their columns are 5 and 4 wide. The first piece of the
// address is exactly 20 long; "path/to/some-page?" is 18, and "x=1&" would make it 22, so the
// break falls after the question mark. Codes 09, 04 and 08 are not set by the narrow front matter;
// they are the defaults of links, strikethrough and rules.
INSTANTIATE_TEST_SUITE_P(
    blocks, converts,
    testing::Values(
        // 20 columns: "one two three four" (18) widens its three gaps by 2, from the left.
        text_case{"justified_to_the_width_last_line_ragged",
                  "one two three four five\n",
                  {" ~02one " + nb + "two " + nb + "three four", " five"},
                  true},
        text_case{"ragged_right_by_default",
                  "one two three four five\n",
                  {" ~02one two three four", " five"}},
        // "a `b c` d e" is 9 wide: the 11 extra blanks go to the three gaps outside the span.
        text_case{"justification_leaves_code_span_blanks_alone",
                  "a `b c` d e fghijklmnop\n",
                  {" ~02a " + nbs(4) + "~03b c " + nbs(4) + "~02d " + nbs(3) + "e", " fghijklmnop"},
                  true},
        text_case{"a_colour_code_only_where_the_attribute_changes",
                  "a *b c* d **e**\n",
                  {" ~02a ~0Ab c ~02d ~0Fe"}},
        text_case{"every_block_states_its_colour_afresh",
                  "alpha\n\nbeta\n",
                  {" ~02alpha", "", " ~02beta"}},
        text_case{
            "hard_breaks_kept_and_not_justified", "one two\\\nthree\n", {" ~02one two", " three"}},
        text_case{"a_word_longer_than_the_width_breaks_at_the_width",
                  "a abcdefghijklmnopqrstuvwxyz b\n",
                  {" ~02a", " abcdefghijklmnopqrst", " uvwxyz b"}},
        text_case{"an_address_breaks_after_slash_question_mark_or_ampersand",
                  "see https://example.org/path/to/some-page?x=1&y=2 ok\n",
                  {" ~02see", " ~09https://example.org/", " path/to/some-page?", " x=1&y=2 ~02ok"}},
        text_case{
            "double_tildes_strike_single_tildes_stay", "~~x~~ ~0E ~y~\n", {" ~04x ~02~~0E ~~y~~"}},
        text_case{"bullets_with_hanging_indent",
                  "- one two three fourteen five\n- b\n",
                  {" ~02\u2022 one two three", "   fourteen five", " ~02\u2022 b"}},
        text_case{
            "an_empty_list_item_keeps_its_bullet", "-\n- b\n", {" ~02\u2022", " ~02\u2022 b"}},
        text_case{"numbers_aligned_past_nine", "9. a\n10. b\n", {" ~029.  a", " ~0210. b"}},
        text_case{"quotes_indented", "> said\n", {"   ~07said"}},
        text_case{"code_verbatim_tabs_to_8_never_wrapped",
                  "```\na\tb ~ c d e f g h i j k l\n```\n",
                  {"   ~07a       b ~~ c d e f g h i j k l"}},
        text_case{
            "foliant_block_copied_raw", "```foliant\n~8FBlink~07 ~#x\n```\n", {"~8FBlink~07 ~#x"}},
        text_case{"a_rule_across_the_width", "***\n", {" ~08" + line(20)}},
        text_case{"table_columns_sized_to_fit",
                  "| a | bb |\n|---|---:|\n| ccc | d |\n",
                  {" ~07\u250c\u2500\u2500\u2500\u2500\u2500\u252c\u2500\u2500\u2500\u2500\u2510",
                   " \u2502 a   \u2502 bb \u2502",
                   " \u251c\u2500\u2500\u2500\u2500\u2500\u253c\u2500\u2500\u2500\u2500\u2524",
                   " \u2502 ccc \u2502  d \u2502",
                   " \u2514\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500\u2518"}},
        // 20 columns leave 13 for two cells and their frame: the wider column gives way, to 9.
        text_case{"table_cells_wrapped_when_too_wide",
                  "| h | x |\n|---|---|\n| one two three | four |\n",
                  {" ~07\u250c" + line(11) + "\u252c" + line(6) + "\u2510",
                   " \u2502 h         \u2502 x    \u2502",
                   " \u251c" + line(11) + "\u253c" + line(6) + "\u2524",
                   " \u2502 one two   \u2502 four \u2502", " \u2502 three     \u2502      \u2502",
                   " \u2514" + line(11) + "\u2534" + line(6) + "\u2518"}},
        // Three columns need 27 columns for their longest words: each row becomes
        // "header: value" lines wrapped to the width under a hanging indent.
        text_case{"a_table_that_cannot_fit_becomes_header_value_lines",
                  "| key | meaning | default |\n|---|---|---|\n| -w | line width in columns | 74 "
                  "|\n| -q | quiet | |\n",
                  {" ~07key: -w", " ~07meaning: line", "   width in columns", " ~07default: 74", "",
                   " ~07key: -q", " ~07meaning: quiet"}},
        text_case{"a_code_block_wider_than_the_screen_states_its_colour_first",
                  "```\nab\n" + std::string(78, 'x') + "~\n```\n",
                  {"~07   ab", "~07   " + std::string(78, 'x') + "~~"}},
        // 13 columns too many: every cell gives way to 4, then the leftmost two to 3.
        text_case{"equal_columns_give_way_from_the_left",
                  "| h | i | j |\n|---|---|---|\n| ab cd ef | ab cd ef | ab cd ef |\n",
                  {" ~07\u250c" + line(5) + "\u252c" + line(5) + "\u252c" + line(6) + "\u2510",
                   " \u2502 h   \u2502 i   \u2502 j    \u2502",
                   " \u251c" + line(5) + "\u253c" + line(5) + "\u253c" + line(6) + "\u2524",
                   " \u2502 ab  \u2502 ab  \u2502 ab   \u2502",
                   " \u2502 cd  \u2502 cd  \u2502 cd   \u2502",
                   " \u2502 ef  \u2502 ef  \u2502 ef   \u2502",
                   " \u2514" + line(5) + "\u2534" + line(5) + "\u2534" + line(6) + "\u2518"}}),
    [](const auto& info) { return info.param.name; });

// n lines "<stem>0" to "<stem>n-1" held apart by hard breaks, as one paragraph; with `end` "" for
// the lines of a code block.
std::string hard_lines(const std::string& stem, int n, const std::string& end = "\\") {
  std::string out;
  // The last line goes without `end`, because a backslash that closes a paragraph is no hard break
  // in Markdown but a character to show. hard_lines("p", 2) gives "p0", a backslash and LF, then
  // "p1" and LF.
  for (int i = 0; i < n; ++i) out += stem + std::to_string(i) + (i + 1 < n ? end : "") + "\n";
  return out;
}

// Pages: the same small document, read at the lines that matter.
struct page_case {
  // As in text_case, the name serves as the test's name and is held to the same characters.
  std::string name;
  std::string markdown;  // after the narrow front matter; "last_page: bottom" when it opens so

  // The total number of lines. The cases write it as 22 for each page before the last plus 23 for
  // the last, so "22 * 4 + 23" stands for five pages.
  int lines;
  // Indices count from 0, so 22 is the first row of the second page. Lines not listed here go
  // unchecked, save that they count towards the total.
  std::map<int, std::string> at;  // line index: its text
};

void PrintTo(const page_case& c, std::ostream* out) { *out << c.name; }

class pages : public testing::TestWithParam<page_case> {};

// Checks the length of the document and then the chosen rows. Since pages start at fixed rows, a
// text that takes one row too many shows up as a wrong total or a marker in the wrong place.
TEST_P(pages, start_at_multiples_of_22_with_their_markers) {
  std::string source = narrow + GetParam().markdown;
  const std::string bottom = "last_page: bottom\n";
  // rfind with position 0 can match at the very start and nowhere else, which makes it a test for
  // a prefix. The setting belongs inside the front matter, so it is cut off the Markdown and put
  // between a new opening "---" and the narrow keys.
  if (GetParam().markdown.rfind(bottom, 0) == 0)
    source = "---\n" + bottom + narrow.substr(4) + GetParam().markdown.substr(bottom.size());
  auto result = authoring::convert_markdown(source, {});
  ASSERT_TRUE(result.ok()) << (result.problems.empty() ? "" : result.problems[0].message);
  auto lines = lines_of(result.text);
  // An EXPECT, so that a wrong total still lets the rows below be compared; they usually show
  // where the layout went off.
  EXPECT_EQ(int(lines.size()), GetParam().lines);
  for (auto [line, text] : GetParam().at) {
    // Must stop the test: with too few lines the comparison after it would read past the end of
    // the vector.
    ASSERT_LT(line, int(lines.size()));
    EXPECT_EQ(lines[line], text) << "line " << line;
  }
}

// Rows can be reckoned from the start of a page: row 0 holds the marker or a blank, row 1 the
// heading, row 2 its rule, and the text begins on row 4. So fifteen lines p0 to p14 fill rows 4 to
// 18, and ten lines of code from row 20 would run to row 29, past the page's last row 21; they go
// to the next page, on row 23. In the case of the last page at the bottom, the window is rows 44
// to 66, and the page's five rows end it, from its marker on 62 to "end" on 66.
INSTANTIATE_TEST_SUITE_P(
    layout, pages,
    testing::Values(
        page_case{"part_menu_lists_its_pages_and_the_next_part",
                  "# P1: One\n\n## A\n\n## B {F4}\n\n# P2: Two\n\n## C\n",
                  22 * 4 + 23,
                  {{0, "~#0"},
                   {1, " ~0EP1: One"},
                   {2, " \u2550\u2550\u2550\u2550\u2550\u2550\u2550"},
                   {4, "   ~0AF1   ~07A"},
                   {5, "   ~0AF4   ~07B"},
                   {6, "   ~0AF10  ~07P2: Two"},
                   {7, ""},
                   {22, "~#1"},
                   {23, " ~0BA"},
                   {24, " \u2500"},
                   {44, "~#4"},
                   {66, "~#0"},
                   {70, "   ~0AF1   ~07C"},
                   {71, "   ~0AF10  ~07P1: One"},
                   {88, "~#1"}}},
        page_case{"pages_before_the_first_part_have_no_key",
                  "intro\n\n## Before\n\n# Part\n",
                  22 + 22 + 23,
                  {{0, " ~02intro"}, {22, ""}, {23, " ~0BBefore"}, {44, "~#0"}}},
        page_case{"text_that_does_not_fit_flows_on_with_a_blank_first_row",
                  "## A {-}\n\n" + std::string(20, 'x') + "\n\n" +
                      [] {
                        // Twenty hard-broken lines and "end" as one paragraph. The x's stand on
                        // row 4 and line0 on row 6, so line14 reaches row 20; row 21 is kept
                        // blank, the next page opens with a blank row 22, and line15 follows on
                        // row 23.
                        std::string many;
                        for (int i = 0; i < 20; ++i) many += "line" + std::to_string(i) + "\\\n";
                        return many + "end\n\n## B {-}\n";
                      }(),
                  22 * 2 + 23 + 0,
                  {{0, ""},
                   {4, " ~02" + std::string(20, 'x')},
                   {21, ""},
                   {22, ""},
                   {23, " ~02line15"},
                   {44, ""},
                   {45, " ~0EB"}}},
        page_case{"heading_in_the_flow_sticks_to_its_text",
                  "# P {compact}\n### Q {F3}\nA\n",
                  23,
                  {{0, "~#0"}, {1, " ~0EP"}, {2, "~#3"}, {3, " ~0DQ"}, {4, " ~02A"}}},
        page_case{"a_brace_group_with_a_word_not_an_attribute_is_text",
                  "# P {compact}\n### Returns {string}\nA\n\n### Q {F2 compact}\nB\n",
                  23,
                  {{2, " ~0DReturns {string}"}, {3, " ~02A"}, {5, "~#2"}, {6, " ~0DQ"}}},
        page_case{"a_part_of_ten_pages_is_continued_with_a_menu_of_its_own",
                  [] {
                    // Ten pages are one more than the keys F1 to F9 can reach, as F10 leads on to
                    // the next menu. The menu on row 0 and nine pages up to row 198 make the first
                    // run; the second menu stands on row 220 and P10 on row 242. That is twelve
                    // pages, hence 22 * 11 + 23.
                    std::string md = "# OS\n";
                    for (int i = 1; i <= 10; ++i) md += "\n## P" + std::to_string(i) + "\n";
                    return md;
                  }(),
                  22 * 11 + 23,
                  {{4, "   ~0AF1   ~07P1"},
                   {12, "   ~0AF9   ~07P9"},
                   {13, "   ~0AF10  ~07OS (2)"},
                   {14, ""},
                   {198, "~#9"},
                   {220, "~#0"},
                   {221, " ~0EOS (2)"},
                   {222, " " + line(6, "\u2550")},
                   {224, "   ~0AF1   ~07P10"},
                   {225, "   ~0AF10  ~07OS"},
                   {242, "~#1"},
                   {243, " ~0BP10"}}},
        page_case{"a_long_menu_entry_wraps_under_its_title",
                  "# P\n\n## A long page title to wrap\n",
                  22 + 23,
                  {{4, "   ~0AF1   ~07A long page"}, {5, "        title to wrap"}, {6, ""}}},
        page_case{"without_level_1_the_highest_level_makes_the_parts",
                  "## A\n\n### B\n\n### C\n",
                  22 * 2 + 23,
                  {{0, "~#0"},
                   {1, " ~0EA"},
                   {2, " \u2550"},
                   {4, "   ~0AF1   ~07B"},
                   {5, "   ~0AF2   ~07C"},
                   {22, "~#1"},
                   {23, " ~0BB"},
                   {44, "~#2"}}},
        page_case{
            "a_code_block_that_fits_on_a_page_starts_a_new_one",
            "## A {-}\n\n" + hard_lines("p", 15) + "\n```\n" + hard_lines("c", 10, "") + "```\n",
            22 + 23,
            {{18, " p14"}, {19, ""}, {20, ""}, {22, ""}, {23, "   ~07c0"}, {32, "   c9"}}},
        page_case{"a_page_s_notes_that_fit_start_a_new_page_whole",
                  "## A {-}\n\n" + hard_lines("p", 10) +
                      "\n[a](http://a/) [b](http://b/) [c](http://c/)\n[d](http://d/) "
                      "[e](http://e/)\n",
                  22 + 23,
                  {{16, " e[5]"},
                   {21, ""},
                   {23, " ~08" + line(10)},
                   {24, " ~09[1] http://a/"},
                   {28, " ~09[5] http://e/"}}},
        page_case{"a_table_cut_across_pages_is_closed_and_repeats_its_header",
                  "## A {-}\n\n| h | x |\n|---|---|\n" +
                      [] {
                        // The table's top, header and rule take rows 4 to 6, so r1 stands on row 7
                        // and r13 on row 19, which leaves row 20 for the closing frame. The next
                        // page repeats the three rows from 23 on, r14 follows on row 26, and r25
                        // on row 37 comes just before the frame's end on 38.
                        std::string rows;
                        for (int i = 1; i <= 25; ++i)
                          rows += "| r" + std::to_string(i) + " | a |\n";
                        return rows;
                      }(),
                  22 + 23,
                  {{19, " \u2502 r13 \u2502 a \u2502"},
                   {20, " \u2514" + line(5) + "\u2534" + line(3) + "\u2518"},
                   {21, ""},
                   {23, " ~07\u250c" + line(5) + "\u252c" + line(3) + "\u2510"},
                   {24, " \u2502 h   \u2502 x \u2502"},
                   {26, " \u2502 r14 \u2502 a \u2502"},
                   {38, " \u2514" + line(5) + "\u2534" + line(3) + "\u2518"}}},
        page_case{
            "a_list_item_that_fits_starts_a_new_page",
            "## A {-}\n\n" + hard_lines("p", 14) + "\n- a\n- " + hard_lines("b", 3) + "\nend\n",
            22 + 23,
            {{19, " ~02\u2022 a"}, {20, ""}, {23, " ~02\u2022 b0"}, {24, "   b1"}}},
        page_case{"a_first_list_under_a_heading_keeps_its_later_items_whole",
                  "## A {-}\n\n- " + hard_lines("a", 15) + "- " + hard_lines("b", 5) + "\nend\n",
                  22 + 23,
                  {{18, "   a14"}, {19, ""}, {22, ""}, {23, " ~02\u2022 b0"}}},
        page_case{
            "a_heading_in_the_flow_goes_with_the_code_block_it_heads",
            "## A {-}\n\n" + hard_lines("p", 12) + "\n#### Example\n\n```\n" +
                hard_lines("c", 6, "") + "```\n\nend\n",
            22 + 23,
            {{15, " p11"}, {16, ""}, {17, ""}, {22, ""}, {23, " ~0DExample"}, {24, "   ~07c0"}}},
        page_case{"a_quote_flowing_on_keeps_its_indent_and_colour",
                  "## A {-}\n\n" + hard_lines("p", 15) + "\n> " + hard_lines("q", 4),
                  22 + 23,
                  {{20, "   ~07q0"}, {21, ""}, {23, "   ~07q1"}, {24, "   q2"}}},
        page_case{"compact_heading_and_marker_above",
                  "# P {compact}\n### Q {F1}\ntext\n\n## R {marker-above}\n",
                  22 + 23,
                  {{0, "~#0"},
                   {1, " ~0EP"},
                   {2, "~#1"},
                   {3, " ~0DQ"},
                   {4, " ~02text"},
                   {6, "   ~0AF1   ~07Q"},
                   {21, "~#1"},
                   {22, " ~0BR"}}},
        page_case{"the_last_page_fills_the_window_at_the_bottom",
                  "last_page: bottom\n# P {compact}\n## A {F1}\n\n## B {F2}\n\nend\n",
                  22 * 2 + 23,
                  {{44, ""}, {61, ""}, {62, "~#2"}, {63, " ~0BB"}, {66, " ~02end"}}}),
    [](const auto& info) { return info.param.name; });

// Each page here takes 22 rows, so the footers stand on rows 21, 43 and 65: the menu of part one,
// page x and page y. The heading "Two: b" shows in them as "Two", without the colon and what
// follows it.
TEST(footers, name_the_part_their_key_reaches_from_the_page) {
  auto result = authoring::convert_markdown(
      "---\nfooter: \"F10 {F10}, F2 {F2}\"\n---\n# One: a\n\n## x\n\n## y\n\n# Two: b\n", {});
  ASSERT_TRUE(result.ok());
  auto lines = lines_of(result.text);
  // The highest row read below is 65, so there must be at least 66 lines.
  ASSERT_GT(lines.size(), 65u);
  EXPECT_EQ(lines[21], "  ~08F10 Two, F2 y") << "from the menu page of part one";
  EXPECT_EQ(lines[43], "  ~08F10 Two, F2 y");
  EXPECT_EQ(lines[65], "  ~08F10 Two, F2 y") << "from y, F2 wraps round to y itself";
}

// The first source is a heading underlined with "-", the Markdown form whose text may run over
// several lines; the two blanks after "a" make a hard break inside it.
TEST(headings, with_a_hard_break_give_one_line_titles) {
  // The page's title reaches the menu and the footers, where a line break has no place.
  for (const char* markdown : {"a  \nb\n-\n\n## c\n", "# a\\\nb\n\n## c\n"}) {
    auto result = authoring::convert_markdown(markdown, {});
    ASSERT_TRUE(result.ok()) << markdown;
    // Looks at the raw bytes rather than at lines_of, which would take a line feed left inside a
    // title for an ordinary end of line. A bare LF is one without CR before it; the check at > 0
    // comes first so that an LF as the very first byte fails instead of reading before the text.
    for (std::size_t at = result.text.find('\n'); at != std::string::npos;
         at = result.text.find('\n', at + 1))
      ASSERT_TRUE(at > 0 && result.text[at - 1] == '\r') << markdown << ": a bare LF at " << at;
  }
}

// A source that must be refused, with the place and a part of the message to expect. Line and
// column count from 1, and `says` is a fragment, so the wording around it may change freely.
struct error_case {
  std::string name;
  std::string markdown;
  int line, column;
  std::string says;
};

void PrintTo(const error_case& c, std::ostream* out) { *out << c.name; }

class refuses : public testing::TestWithParam<error_case> {};

// A refused source must give no text at all, so a caller can't take half a document for a whole
// one. The place is checked on the first problem reported; later ones are left open.
TEST_P(refuses, with_the_place_and_what_to_do) {
  auto result = authoring::convert_markdown(GetParam().markdown, {});
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.text.empty());
  const auto& first = result.problems.front();
  EXPECT_EQ(first.line, GetParam().line);
  EXPECT_EQ(first.column, GetParam().column);
  EXPECT_NE(first.message.find(GetParam().says), std::string::npos) << first.message;
}

// The columns point at the value or mark at fault. In "width: 90" the value starts at column 8; in
// "bad " and a broken byte, the byte is at column 5, and it is invalid because "(" can't continue
// the sequence it begins. With "margin: 4" after a width of 78 the sum is 82, and the later of the
// two settings is the one named.
INSTANTIATE_TEST_SUITE_P(
    sources, refuses,
    testing::Values(
        error_case{"invalid_utf8", "ok\nbad \xC3(\n", 2, 5, "invalid UTF-8"},
        error_case{"a_rule_character_without_a_byte", "---\nbullet: \u2713\n---\n", 2, 9,
                   "one character of code page 437"},
        error_case{"styles_with_a_value", "---\nstyles: 07\n---\n", 2, 9, "indented line"},
        error_case{"bad_attribute", "---\nstyles:\n  text: 0G\n---\n", 3, 9, "two hex digits"},
        error_case{"width_out_of_range", "---\nwidth: 90\n---\n", 2, 8, "20 to 78"},
        error_case{"margin_and_width_past_80", "---\nwidth: 78\nmargin: 4\n---\n", 3, 9,
                   "80 columns"},
        error_case{"front_matter_not_closed", "---\ntitle: x\n", 1, 1, "closing"},
        error_case{"too_large_without_a_heading_to_cut_at",
                   [] {
                     // About 129,000 bytes of words without a heading, far more than one program
                     // file holds. As there is no heading to point at, the problem is placed at
                     // the start of the source.
                     std::string md;
                     for (int n = 0; n < 20000; ++n) md += "w" + std::to_string(n) + " ";
                     return md + "\n";
                   }(),
                   1, 1, "no part or page heading"},
        error_case{"quotes_nested_past_64", std::string(65, '>') + " x\n", 1, 65, "64 levels"},
        error_case{"lists_and_quotes_nested_past_64_together",
                   [] {
                     std::string md = "text\n\n";
                     for (int i = 0; i < 33; ++i) md += "- > ";
                     return md + "x\n";
                   }(),
                   3, 129, "64 levels"},
        error_case{"twenty_thousand_nested_lists",
                   [] {
                     // A level takes two columns here, so 64 levels end at column 128 and the list
                     // mark at 129 is the first one refused. The depth of 20,000 also shows that
                     // the refusal comes without following the nesting to its end.
                     std::string md;
                     for (int i = 0; i < 20000; ++i) md += "- ";
                     return md + "x\n";
                   }(),
                   1, 129, "64 levels"},
        error_case{"a_table_row_of_more_than_1000_bars",
                   [] {
                     // Bars stand at the odd columns 1, 3, 5 and so on, which puts the 1001st at 2
                     // * 1001 - 1 = 2001. Header and delimiter row grow in the same loop because
                     // they need the same number of cells to count as a table.
                     std::string head = "|", rule = "|";
                     for (int i = 0; i < 60000; ++i) head += "a|", rule += "-|";
                     return "x\n\n" + head + "\n" + rule + "\n";
                   }(),
                   3, 2001, "split the table"}),
    [](const auto& info) { return info.param.name; });

// The bounds on nesting and on table rows refuse only what lies past them.
TEST(bounds, take_what_lies_within_them) {
  // More than the 1000 bars a table row may have, but harmless inside fenced or indented code,
  // where a bar is plain text.
  std::string bars(1200, '|');
  std::string escaped;
  // In C++ this is a backslash and a bar: an escaped bar parts no cells.
  for (int i = 0; i < 1200; ++i) escaped += "\\|";
  std::string many_lines;  // more bars than a row may have, but few on each line
  // Two bars a line make 1200 in the one paragraph, so a count that ran on across line ends would
  // refuse it wrongly.
  for (int i = 0; i < 600; ++i) many_lines += "a | b |\n";
  // The first source has exactly 64 quote marks, the deepest nesting allowed; 65 of them are
  // refused in the cases above.
  for (const std::string& markdown : {std::string(64, '>') + " x\n", "```\n" + bars + "\n```\n",
                                      "    " + bars + "\n", "x " + escaped + "\n", many_lines}) {
    auto result = authoring::convert_markdown(markdown, {});
    // Forty characters are enough to recognise the source, which may be thousands of characters
    // long.
    EXPECT_TRUE(result.ok()) << markdown.substr(0, 40) << ": "
                             << (result.problems.empty() ? "" : result.problems[0].message);
  }
}

TEST(warnings, code_past_column_80_names_its_line) {
  auto result =
      authoring::convert_markdown("text\n\n```\nshort\n" + std::string(77, 'x') + "\n```\n", {});
  ASSERT_TRUE(result.ok());
  // Exactly one problem: the line "short" in the same block must not be warned about.
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].kind, document::severity::warning);
  EXPECT_EQ(result.problems[0].line, 5);
  EXPECT_NE(result.problems[0].message.find("column 81"), std::string::npos);
}

// The quotes keep the blanks around the title, which must come back untrimmed. The leading code
// goes before the margin of the first line, so the margin is already drawn in it, and the text's
// own colour follows after the two blanks.
TEST(front_matter, gives_the_title_and_the_leading_code) {
  auto result =
      authoring::convert_markdown("---\ntitle: \"  Spaced  \"\nleading: 1F\n---\nhi\n", {});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.title, "  Spaced  ");
  EXPECT_EQ(lines_of(result.text), std::vector<std::string>{"~1F  ~07hi"});
}

}  // namespace

namespace {

// V1, V2, ... for a build into n volumes.
std::vector<std::string> numbered_volumes(int n) {
  // Gives n names counted from 1. Handed over as volume_names, it is what lets a text too large
  // for one file be divided; the too_large tests leave it out and get an error instead.
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back("V" + std::to_string(i));
  return names;
}

}  // namespace

// Each volume opens with a list of the volumes on rows 0 to 21, followed by the part's menu from
// row 22 and its first page from row 44. The fixed rows read below rest on that order.
TEST(volumes, a_volume_that_opens_inside_a_part_repeats_its_heading_and_menu) {
  std::string md = narrow + "# Big\n\n";
  for (int page = 1; page <= 50; ++page) {
    md += "## Page " + std::to_string(page) + "\n\n";
    // About 1,400 bytes a page, so fifty pages come to some 70,000, enough to need a second volume
    // while a single page stays small.
    for (int n = 0; n < 300; ++n) md += "w" + std::to_string(n) + " ";
    md += "\n\n";
  }
  auto result = authoring::convert_markdown(md, {.volume_names = numbered_volumes});
  ASSERT_TRUE(result.ok()) << result.problems.front().message;
  // With a single volume the loop below would pass without having seen any part cut in two.
  ASSERT_GE(result.volumes.size(), 2u);
  for (std::size_t v = 0; v < result.volumes.size(); ++v) {
    SCOPED_TRACE("volume " + std::to_string(v + 1));
    auto lines = lines_of(result.volumes[v]);
    // Row 45 is the highest one read below without a check of its own.
    ASSERT_GT(lines.size(), 46u);
    EXPECT_EQ(lines[1], " ~0BVolumes");
    // The volume at hand is told apart by a pointer and the key colour before its name. Matching
    // the two blanks and the colour code after the name keeps V1 from also matching V10.
    std::string mark = " ~0A\u25BA V" + std::to_string(v + 1) + "  ~07";
    int marked = 0;
    // The comparison counts as 1 or 0, so the sum is the number of marked entries on rows 3 to 21;
    // both no mark and two marks fail.
    for (int i = 3; i < 22; ++i) marked += lines[i].rfind(mark, 0) == 0;
    EXPECT_EQ(marked, 1) << "this volume marked in the list";
    EXPECT_EQ(lines[22], "~#0");
    // Seven characters cover the margin, the colour code and "Big", so a continuation number after
    // the name is left open.
    EXPECT_EQ(lines[23].substr(0, 7), " ~0EBig");
    std::string first_page = lines[45].substr(4);  // " ~0B" and the page's heading
    // The menu must start with the page that opens this volume, which in later volumes is not the
    // part's first page.
    EXPECT_EQ(lines[26], "   ~0AF1   ~07" + first_page) << "the part's menu in this volume";
  }
}

// An API reference's shape: one page of many headings in the flow, far more than a volume holds.
TEST(volumes, a_page_too_large_for_one_is_cut_at_a_heading_in_its_flow_and_goes_on) {
  // One page holds all sixty subheadings, so a cut between pages can't bring it under the limit.
  std::string md = narrow + "# Big\n\nintro\n\n## Huge\n\n";
  for (int sub = 1; sub <= 60; ++sub) {
    md += "### Sub " + std::to_string(sub) + "\n\n";
    for (int n = 0; n < 300; ++n) md += "w" + std::to_string(n) + " ";
    md += "\n\n";
  }
  auto result = authoring::convert_markdown(md, {.volume_names = numbered_volumes});
  ASSERT_TRUE(result.ok()) << result.problems.front().message;
  std::vector<std::string> pages;          // the page's heading and its continuations, in order
  std::map<std::string, int> subheadings;  // each once, in some volume
  for (std::size_t v = 0; v < result.volumes.size(); ++v) {
    SCOPED_TRACE("volume " + std::to_string(v + 1));
    auto lines = lines_of(result.volumes[v]);
    // Written as i + 3 < size rather than i < size - 3, since the unsigned subtraction would wrap
    // round for fewer than three lines; it also makes the access to lines[i + 3] valid.
    for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
      // The page heading's colour code is part of the match, so the menu entry naming the same
      // page is passed over.
      if (lines[i].rfind(" ~0BHuge", 0) != 0) continue;
      pages.push_back(lines[i].substr(4));
      EXPECT_EQ(lines[23], " ~0EBig") << "the part's heading repeated";
      EXPECT_EQ(lines[26], "   ~0AF1   ~07" + pages.back()) << "the part's menu reaches the page";
      // The heading's rule and a blank line follow it, so the third line after it is the first of
      // the page's content. It has to be a subheading, or the cut fell within a section's text.
      EXPECT_EQ(lines[i + 3].substr(0, 8), " ~0DSub ") << "cut before a heading";
    }
    // The whole line with its number is the key, so a subheading repeated in two volumes raises
    // its count to 2.
    for (const std::string& line : lines)
      if (line.rfind(" ~0DSub ", 0) == 0) ++subheadings[line];
  }
  ASSERT_GE(pages.size(), 2u);
  // The first stretch keeps the plain name and the second is "Huge (2)", so the number is the
  // index plus one.
  for (std::size_t n = 0; n < pages.size(); ++n)
    EXPECT_EQ(pages[n], n ? "Huge (" + std::to_string(n + 1) + ")" : "Huge");
  // Sixty different subheadings show that none was lost at a cut; the counts after it show that
  // none was told twice.
  EXPECT_EQ(subheadings.size(), 60u);
  for (const auto& [line, count] : subheadings) EXPECT_EQ(count, 1) << line;
}

// About 80 KB in four parts of eight pages; one program file holds about 60 KB of text.
std::string four_large_parts() {
  // Page names carry the number of their part, such as "Page 2.3", so a heading quoted in a
  // message names one place. The words hold no "#", which lets the test below find headings by the
  // first character of a line.
  std::string md;
  for (int part = 1; part <= 4; ++part) {
    md += "# Part " + std::to_string(part) + "\n\n";
    for (int page = 1; page <= 8; ++page) {
      md += "## Page " + std::to_string(part) + "." + std::to_string(page) + "\n\n";
      for (int n = 0; n < 300; ++n) md += "word" + std::to_string(n) + " ";
      md += "\n\n";
    }
  }
  return md;
}

// Cuts the source at the heading the message names and converts both pieces. That proves the place
// from both sides: named too late, the text before it would not fit; named too early, the text
// with its page would.
TEST(too_large, names_the_first_heading_that_does_not_fit_and_offers_split) {
  std::string md = four_large_parts();
  auto result = authoring::convert_markdown(md, {});
  ASSERT_FALSE(result.ok());
  // The problem about the size comes last, after any warnings of the layout.
  const auto& problem = result.problems.back();
  EXPECT_NE(problem.message.find("--split"), std::string::npos) << problem.message;
  std::vector<std::string> lines;  // of the source
  for (std::size_t from = 0, end; from < md.size(); from = end + 1) {
    end = md.find('\n', from);
    lines.push_back(md.substr(from, end - from));
  }
  ASSERT_LE(problem.line, int(lines.size()));
  // Problem lines count from 1 and the vector from 0.
  const std::string& heading = lines[std::size_t(problem.line - 1)];
  ASSERT_EQ(heading.rfind("#", 0), 0u) << heading;
  // The message quotes the heading without its "#" marks: what follows the first blank, so "##
  // Page 3.2" is looked for as "Page 3.2" in quotes.
  EXPECT_NE(problem.message.find("\"" + heading.substr(heading.find(' ') + 1) + "\""),
            std::string::npos)
      << problem.message;
  // Everything before that heading fits; with the heading's own page it does not.
  std::string before, with_it;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int n = int(i) + 1;
    // Ends at the first heading after the one named, so with_it collects that heading and its own
    // text but nothing of the next page.
    if (n > problem.line && lines[i].rfind("#", 0) == 0) break;  // the next heading
    (n < problem.line ? before : with_it) += lines[i] + "\n";
  }
  // Up to here with_it holds the added page alone; a fair trial of the size needs the text before
  // it as well.
  with_it = before + with_it;
  EXPECT_TRUE(authoring::convert_markdown(before, {}).ok());
  EXPECT_FALSE(authoring::convert_markdown(with_it, {}).ok());
}

// The message on a text too large looks at the layout once more; what the layout warned of is
// still told once.
TEST(too_large, tells_the_warnings_of_the_layout_once) {
  std::string md = "```\n" + std::string(90, 'x') + "\n```\n\n" + four_large_parts();
  auto result = authoring::convert_markdown(md, {});
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.problems.back().message.find("--split"), std::string::npos);
  // Counts the warning by its wording among all problems, as the error on the size stands in the
  // same list. Laying the text out twice must not make this 2.
  int wide = 0;
  for (const auto& problem : result.problems)
    if (problem.message.find("this line of code reaches column") != std::string::npos) {
      ++wide;
      EXPECT_EQ(problem.line, 2);
    }
  EXPECT_EQ(wide, 1);
}
