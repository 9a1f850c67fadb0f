// Markdown sources against the exact document lines they give, for what lies inside blocks of
// text and what stands beside them: raw HTML, links and their notes, images, footnotes, task
// lists, strikethrough and the styles that tell the elements apart.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "authoring/markdown_document.h"
#include "document/encoding.h"

namespace {

// The document's code page 437 lines as UTF-8, so the cases read as the screen shows them.
std::vector<std::string> lines_of(const std::string& bytes) {
  // The expected lines below are written in UTF-8 with escapes for the box characters and bullets,
  // so the output is brought to the same encoding before it is cut up.
  std::string text = document::cp437_to_utf8(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, true);
  std::vector<std::string> lines;
  // There is no step in the loop's head because from moves on past each LF in the body. Blank
  // lines become empty entries, so the cases can insist on the blank row between the text and its
  // notes.
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// Every element in a colour code of its own, the text ragged, so each line shows what made it.
const std::string styled =
    "---\nwidth: 20\nmargin: 1\njustify: false\nstyles:\n  text: 02\n  emphasis: 0A\n"
    "  strong: 0F\n  code: 03\n  kbd: 0E\n  link: 09\n  note: 05\n  image: 08\n  strike: 04\n"
    "  rule: 08\n  table: 07\n  table_header: 07\n  subheading: 0D\n  heading_4: 0C\n"
    "  heading_5: 06\n  heading_6: 01\n---\n";

// n columns of the horizontal box character, which takes three bytes in UTF-8 and so has to be
// appended as a string.
std::string rule(int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += "\u2500";
  return r;
}

// The rule above the notes is ten characters long whatever the width: the cases of width 20 use it
// here, and link_modes expects the same ten at width 30.
const std::string notes_rule = " ~08" + rule(10);

// This struct has other fields than the text_case of the conversion tests. The unnamed namespace
// keeps the two types apart even when both files are linked into one program.
struct text_case {
  std::string name;
  std::string markdown;  // after the styled front matter
  std::vector<std::string> lines;
};

// Names the case in a failure message; without it GoogleTest would print the bytes of the struct.
void PrintTo(const text_case& c, std::ostream* out) { *out << c.name; }

class inline_markup : public testing::TestWithParam<text_case> {};

// Takes the cases of two instantiations, one for HTML and one for links and GitHub's extensions,
// and compares the whole output of each, notes included.
TEST_P(inline_markup, gives_exactly_these_lines) {
  auto result = authoring::convert_markdown(styled + GetParam().markdown, {});
  ASSERT_TRUE(result.ok()) << (result.problems.empty() ? "" : result.problems[0].message);
  EXPECT_EQ(lines_of(result.text), GetParam().lines);
}

// A colour code appears only where the colour changes, so "<b>" and "<strong>" in a row share one
// 0F, and a blank between two elements stays under the colour before it. Inside a bold tag the
// inner element wins: y is 0A and z is 03. In the table with breaks and keys, "k" and "[1]" make a
// cell of 4 columns, 6 with its blanks, and the frame has to state 07 again after the note's
// colour.
INSTANTIATE_TEST_SUITE_P(
    html, inline_markup,
    testing::Values(
        // Each open and close tag is a node of its own to the Markdown parser.
        text_case{"tags_get_the_styles_of_their_elements",
                  "<b>b</b> <strong>s</strong> <i>i</i> <em>e</em> <code>c</code> <kbd>k</kbd>\n",
                  {" ~0Fb s ~0Ai e ~03c ~0Ek"}},
        text_case{"a_tag_spanning_markdown_encloses_it",
                  "<b>x *y* `z`</b> w\n",
                  {" ~0Fx ~0Ay ~03z ~02w"}},
        text_case{"br_is_a_hard_break", "one<br>two<br/>three\n", {" ~02one", " two", " three"}},
        text_case{"unknown_tags_dropped_text_kept_comments_gone",
                  "a <span class=\"x\">b</span> <!-- not for readers --> c\n",
                  {" ~02a b c"}},
        text_case{"entities_in_html_are_characters", "<b>&lt;x&gt; &amp;</b>\n", {" ~0F<x> &"}},
        text_case{"a_link_tag_is_a_link_with_its_note",
                  "<a href=\"https://a.org\">site</a>\n",
                  {" ~09site~05[1]", "", notes_rule, " ~05[1] ~09https://a.org"}},
        text_case{"an_image_tag_shows_its_alt_text",
                  "<img src=\"logo.png\" alt=\"Logo\">\n",
                  {" ~08[image: Logo]"}},
        text_case{"details_summary_a_bold_line",
                  "<details>\n<summary>More</summary>\n\nBody\n\n</details>\n",
                  {" ~0FMore", "", " ~02Body"}},
        text_case{"an_html_block_comment_vanishes",
                  "a\n\n<!-- hidden\nlines -->\n\nb\n",
                  {" ~02a", "", " ~02b"}},
        text_case{
            "scripts_vanish_with_their_content", "<script>\nalert(1)\n</script>\n\nb\n", {" ~02b"}},
        text_case{"html_paragraphs_and_lists",
                  "<p>one <b>two</b></p>\n<ul><li>a</li><li>b</li></ul>\n",
                  {" ~02one ~0Ftwo", "", " ~02\u2022 a", " ~02\u2022 b"}},
        text_case{
            "a_table_box_drawn_as_a_markdown_table",
            "<table>\n<tr><th>a</th><th>bb</th></tr>\n<tr><td>ccc</td><td "
            "align=\"right\">d</td></tr>\n</table>\n",
            {" ~07\u250c" + rule(5) + "\u252c" + rule(4) + "\u2510", " \u2502 a   \u2502 bb \u2502",
             " \u251c" + rule(5) + "\u253c" + rule(4) + "\u2524", " \u2502 ccc \u2502  d \u2502",
             " \u2514" + rule(5) + "\u2534" + rule(4) + "\u2518"}},
        // A table cell takes no break node nor custom node, yet <br> and <kbd> are common there.
        text_case{
            "markdown_table_cells_take_breaks_keys_and_footnotes",
            "| a<br>b | <kbd>k</kbd>[^1] |\n|---|---|\n\n[^1]: n\n",
            {" ~07\u250c" + rule(3) + "\u252c" + rule(6) + "\u2510",
             " \u2502 a \u2502 ~0Ek~05[1] ~07\u2502", " \u2502 b \u2502      \u2502",
             " \u251c" + rule(3) + "\u253c" + rule(6) + "\u2524",
             " \u2514" + rule(3) + "\u2534" + rule(6) + "\u2518", "", notes_rule, " ~05[1] ~02n"}},
        text_case{
            "a_table_without_header_cells_has_no_header_rule",
            "<table><tr><td>a</td><td>b</td></tr></table>\n",
            {" ~07\u250c" + rule(3) + "\u252c" + rule(3) + "\u2510", " \u2502 a \u2502 b \u2502",
             " \u2514" + rule(3) + "\u2534" + rule(3) + "\u2518"}}),
    [](const auto& info) { return info.param.name; });

// Notes are numbered by first use, and an address used again on the page gets its old number, so
// the third link shows [1] once more. Among task items, a plain one is padded to line up with the
// text behind the boxes: "[ ] " is four columns, and a bullet with three blanks is as wide. With
// numbers, "1. [x] " is seven columns, so "2." is followed by five blanks. The single tildes
// around "kept" are plain text and are therefore doubled in the output.
INSTANTIATE_TEST_SUITE_P(
    links_and_gfm, inline_markup,
    testing::Values(
        text_case{"a_link_keeps_its_address_as_a_note_after_the_text",
                  "[site](https://a.org) x\n",
                  {" ~09site~05[1] ~02x", "", notes_rule, " ~05[1] ~09https://a.org"}},
        text_case{"one_address_twice_on_a_page_one_note",
                  "[a](https://a.org) [b](https://b.org) [c](https://a.org)\n",
                  {" ~09a~05[1] ~09b~05[2] ~09c~05[1]", "", notes_rule, " ~05[1] ~09https://a.org",
                   " ~05[2] ~09https://b.org"}},
        text_case{"autolinks_and_bare_addresses_show_themselves",
                  "<https://a.org> www.b.org x@c.org\n",
                  {" ~09https://a.org", " www.b.org x@c.org"}},
        text_case{"a_link_within_the_document_needs_no_note", "[up](#top)\n", {" ~09up"}},
        text_case{"an_image_in_a_style_of_its_own",
                  "![a cat](cat.png) ![](x.png)\n",
                  {" ~08[image: a cat]", " [image]"}},
        text_case{"a_linked_badge_shows_its_alt_and_the_link_note",
                  "[![CI](badge.svg)](https://ci.org)\n",
                  {" ~08[image: CI]~05[1]", "", notes_rule, " ~05[1] ~09https://ci.org"}},
        text_case{"a_footnote_is_a_note_and_its_reference_a_number",
                  "x[^n] y\n\n[^n]: The *note*.\n",
                  {" ~02x~05[1] ~02y", "", notes_rule, " ~05[1] ~02The ~0Anote~02."}},
        text_case{"task_items_show_their_boxes",
                  "- [ ] open\n- [x] done\n- plain\n",
                  {" ~02[ ] open", " ~02[x] done", " ~02\u2022   plain"}},
        text_case{"numbered_task_items_keep_their_numbers",
                  "1. [x] a\n2. b\n",
                  {" ~021. [x] a", " ~022.     b"}},
        text_case{"strikethrough_takes_two_tildes", "~~gone~~ ~kept~\n", {" ~04gone ~02~~kept~~"}}),
    [](const auto& info) { return info.param.name; });

// The mode is both the value written after "links:" and the name of the generated test.
struct links_case {
  std::string mode;
  std::vector<std::string> lines;
};

class link_modes : public testing::TestWithParam<links_case> {};

// The same one-link source under each mode. Width 30 leaves room for the text and the address on
// one line, so the inline case shows no wrapping, and a margin of 0 puts the colour code first.
TEST_P(link_modes, go_where_the_front_matter_says) {
  auto result = authoring::convert_markdown("---\nwidth: 30\nmargin: 0\nlinks: " + GetParam().mode +
                                                "\nstyles:\n  link: 09\n  note: 05\n---\n"
                                                "[t](https://a.org)\n",
                                            {});
  ASSERT_TRUE(result.ok()) << (result.problems.empty() ? "" : result.problems[0].message);
  EXPECT_EQ(lines_of(result.text), GetParam().lines);
}

// "notes" sets the address below a rule and leaves a number at the link, "inline" puts it in angle
// brackets after the text in the note's colour, and "none" drops it.
INSTANTIATE_TEST_SUITE_P(modes, link_modes,
                         testing::Values(links_case{"notes",
                                                    {"~09t~05[1]", "", "~08" + rule(10),
                                                     "~05[1] ~09https://a.org"}},
                                         links_case{"inline", {"~09t ~05<https://a.org>"}},
                                         links_case{"none", {"~09t"}}),
                         [](const auto& info) { return info.param.mode; });

TEST(link_mode, an_unknown_mode_is_an_error_at_its_value) {
  auto result = authoring::convert_markdown("---\nlinks: footnotes\n---\nx\n", {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.problems[0].line, 2);
  EXPECT_EQ(result.problems[0].column, 8);
  EXPECT_NE(result.problems[0].message.find("notes, inline or none"), std::string::npos);
}

// Gives the first line that contains the text, or -1 when there is none. It matches any part of a
// line, so callers add a colour code or a marker where the bare words also occur elsewhere.
int index_of(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return int(i);
  return -1;
}

// A link's note closes its page, a footnote its part: on the page of part one that holds the
// reference, the link's address stands before the next page; the footnote after the last page of
// the part, before part two.
TEST(notes, close_the_page_of_their_link_and_the_part_of_their_footnote) {
  auto result = authoring::convert_markdown(
      "# One\n\nopening[^f] [l](https://l.org)\n\n## Page\n\ntext\n\n# Two\n\nlast\n\n"
      "[^f]: the footnote\n",
      {});
  ASSERT_TRUE(result.ok());
  auto lines = lines_of(result.text);
  // The footnote is referred to first and takes number 1, so the link gets 2, although the link's
  // note is printed earlier. One series of numbers serves both kinds.
  int opening = index_of(lines, "opening"), link_note = index_of(lines, "[2] https://l.org");
  int page = index_of(lines, "~#1"), text = index_of(lines, "text");
  // The heading's colour code is in the search text because the menu of part one also names "Two",
  // further up and in another colour.
  int footnote = index_of(lines, "the footnote"), two = index_of(lines, "~0ETwo");
  // Has to come before the comparisons: a text not found has index -1, which would pass as
  // standing before everything else.
  ASSERT_TRUE(opening >= 0 && link_note >= 0 && page >= 0 && text >= 0 && footnote >= 0 && two >= 0)
      << result.text;
  EXPECT_LT(opening, link_note);
  EXPECT_LT(link_note, page);
  EXPECT_LT(text, footnote);
  EXPECT_LT(footnote, two);
  EXPECT_NE(lines[footnote].find("[1]"), std::string::npos) << lines[footnote];
  // Neither the reference nor the definition may leave its Markdown form in the output.
  EXPECT_EQ(index_of(lines, "[^f]"), -1);
}

// A heading's note reference belongs to the page, not to the heading's name in the menu.
TEST(notes, a_linked_heading_is_named_in_its_menu_without_the_reference) {
  auto result = authoring::convert_markdown(
      styled + "# Top\n\n## [Release](https://r.org) notes\n\ntext\n", {});
  ASSERT_TRUE(result.ok());
  auto lines = lines_of(result.text);
  // The two words stand together only where no note number or colour code comes between them,
  // which is so in the menu entry. The page's heading has the number after "Release", as the next
  // check asks.
  EXPECT_GE(index_of(lines, "Release notes"), 0) << result.text;
  EXPECT_GE(index_of(lines, "Release~05[1]"), 0) << result.text;
  EXPECT_GE(index_of(lines, "[1] ~09https://r.org"), 0) << result.text;
}

TEST(html, warns_once_per_dropped_kind_at_its_first_place_with_its_count) {
  auto result = authoring::convert_markdown(
      "a <span>b</span> <b>c</b><br>\n\n<span>d</span> <font color=red>e</font>\n\n"
      "<div>\n<style>p {}</style>\n</div>\n",
      {});
  ASSERT_TRUE(result.ok());
  // Holds one warning for each kind of tag, under the tag's name.
  std::map<std::string, document::diagnostic> warnings;
  for (const auto& p : result.problems) {
    ASSERT_EQ(p.kind, document::severity::warning) << p.message;
    // The name is what stands between the first "<" and the first ">" of the message, such as
    // span, so the checks do not depend on the order of the warnings.
    std::size_t open = p.message.find('<'), close = p.message.find('>');
    warnings[p.message.substr(open + 1, close - open - 1)] = p;
  }
  // Going on with a kind missing would make the map's [] add an empty warning and blur the
  // failure.
  ASSERT_EQ(warnings.size(), 3u) << "span, font and style; b, br and div lose nothing";
  EXPECT_EQ(warnings["span"].line, 1);
  EXPECT_EQ(warnings["span"].column, 3);
  EXPECT_NE(warnings["span"].message.find("(2 times)"), std::string::npos);
  EXPECT_EQ(warnings["font"].line, 3);
  // "<span>d</span>" is 14 columns and a blank follows, so the font tag opens at column 16.
  EXPECT_EQ(warnings["font"].column, 16);
  EXPECT_NE(warnings["font"].message.find("(1 time)"), std::string::npos);
  EXPECT_EQ(warnings["style"].line, 6);
  EXPECT_NE(warnings["style"].message.find("content"), std::string::npos);
  // A dropped style element takes its content with it, which is why its warning has to mention the
  // content.
  EXPECT_EQ(result.text.find("p {}"), std::string::npos);
}

// Headings in the flow of a part, one written as HTML, each in its level's style.
TEST(heading_levels, take_their_own_styles) {
  // The part is compact, so the headings below it run on in its text instead of opening pages with
  // markers. The fourth level comes in as an HTML tag and must get the same style as one written
  // with "####".
  auto result = authoring::convert_markdown(
      styled + "# Part {compact}\n\n### three\n\n<h4>four</h4>\n\n##### five\n\n###### six\n", {});
  ASSERT_TRUE(result.ok()) << (result.problems.empty() ? "" : result.problems[0].message);
  auto lines = lines_of(result.text);
  for (std::string shown : {" ~0Dthree", " ~0Cfour", " ~06five", " ~01six"})
    EXPECT_GE(index_of(lines, shown), 0) << shown << " in\n" << result.text;
}

// Out of the box, a reader tells every element apart by its colour alone.
TEST(default_styles, tell_headings_and_inline_elements_apart) {
  // No front matter, so the built-in styles apply. Each element holds one letter of its own: A is
  // plain text, B to E are headings of levels 3 to 6, and F to L are emphasis, strong, code, link,
  // strikethrough, image and key. "Top" is left out, its T being past L.
  auto result = authoring::convert_markdown(
      "# Top {compact}\n\nA\n\n### B\n\n#### C\n\n##### D\n\n###### E\n\n*F* **G** `H` "
      "[I](https://i.org) "
      "~~J~~ ![K](k.png) <kbd>L</kbd>\n",
      {});
  ASSERT_TRUE(result.ok());
  std::map<char, std::string> code_of;
  const std::string& t = result.text;
  // Reads the raw text for a tilde and two hex digits and notes the letter right behind them. The
  // bound i + 3 keeps that letter inside the text, and the casts are needed because isxdigit must
  // not be given a negative char.
  for (std::size_t i = 0; i + 3 < t.size(); ++i)
    if (t[i] == '~' && std::isxdigit(static_cast<unsigned char>(t[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(t[i + 2]))) {
      std::size_t at = i + 3;
      // An image shows "[image: " before its text, eight characters, so the letter to look at is
      // that much further on.
      if (t.compare(at, 7, "[image:") == 0) at += 8;
      // Keeps the first code seen for a letter.
      if (t[at] >= 'A' && t[at] <= 'L' && !code_of.count(t[at]))
        code_of[t[at]] = t.substr(i + 1, 2);
    }
  std::set<std::string> distinct;
  for (char element = 'A'; element <= 'L'; ++element) {
    // A code is written only where the colour changes, so an element that shared its neighbour's
    // colour would have no code before its letter and fail here.
    ASSERT_TRUE(code_of.count(element)) << element << " has no colour code of its own in\n" << t;
    // The first digit is the background. Together with the check after it this rules out black on
    // black, which could not be read.
    EXPECT_EQ(code_of[element][0], '0') << element << ": foreground on black only";
    EXPECT_NE(code_of[element], "00") << element;
    distinct.insert(code_of[element]);
  }
  // As many different codes as letters means that no two elements share one.
  EXPECT_EQ(distinct.size(), code_of.size()) << t;
}

// The tags are never closed, and block and inline tags take turns, so both kinds take part in the
// nesting. Unlike Markdown nested too deep, which is refused, this gives a single warning and the
// text comes through.
TEST(html, nested_past_any_reason_keeps_its_text) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += i % 2 ? "<b>" : "<div>";
  auto result = authoring::convert_markdown(deep + "deep text\n", {});
  ASSERT_TRUE(result.ok());
  EXPECT_NE(result.text.find("deep text"), std::string::npos);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_NE(result.problems[0].message.find("nested more than 64"), std::string::npos);
}

// Blocks made from HTML keep the source lines of their tags, so messages about them point there.
TEST(html, code_past_column_80_in_a_pre_names_its_source_line) {
  auto result = authoring::convert_markdown(
      "text\n\n<div>\n<pre>\nshort\n" + std::string(90, 'x') + "\n</pre>\n</div>\n", {});
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].line, 6) << result.problems[0].message;
  EXPECT_NE(result.problems[0].message.find("column"), std::string::npos);
}

}  // namespace
