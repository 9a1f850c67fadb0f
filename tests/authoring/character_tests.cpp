// Markdown sources against the exact lines and messages of their characters and front matter: near
// forms counted per kind, stand-ins per run, entities placed at the reference, the strict mode,
// unknown keys ignored, and every message at its source place, in source order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/front_matter.h"
#include "authoring/markdown_document.h"
#include "authoring/settings.h"
#include "document/encoding.h"

namespace {

std::vector<std::string> lines_of(const std::string& bytes) {
  std::string text = document::cp437_to_utf8(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, true);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct character_case {
  std::string name;
  std::string markdown;
  bool strict = false;
  std::vector<std::string> lines;  // the document's first lines; none: not compared
  // Every message as the build prints it, in order; one ending in "..." is matched up to there.
  std::vector<std::string> messages;
};

void PrintTo(const character_case& c, std::ostream* out) { *out << c.name; }

class characters : public testing::TestWithParam<character_case> {};

TEST_P(characters, give_these_lines_and_messages) {
  const character_case& c = GetParam();
  auto result = authoring::convert_markdown(c.markdown, {.strict_characters = c.strict});
  std::vector<std::string> messages;
  for (const auto& p : result.problems) messages.push_back(document::format_diagnostic("d.md", p));
  ASSERT_EQ(messages.size(), c.messages.size()) << testing::PrintToString(messages);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const std::string& want = c.messages[i];
    if (want.ends_with("..."))
      EXPECT_EQ(messages[i].substr(0, want.size() - 3), want.substr(0, want.size() - 3));
    else
      EXPECT_EQ(messages[i], want);
  }
  EXPECT_EQ(result.ok(), !c.strict) << "only the strict mode stops a build for a character";
  if (c.lines.empty()) return;
  auto lines = lines_of(result.text);
  ASSERT_GE(lines.size(), c.lines.size());
  lines.resize(c.lines.size());
  EXPECT_EQ(lines, c.lines);
}

const std::string square = "\u25A0";  // the stand-in, byte 0xFE

INSTANTIATE_TEST_SUITE_P(
    markdown, characters,
    testing::Values(
        character_case{"near_forms_one_warning_per_kind_at_its_first_place",
                       "\u201Ca\u201D \u2014 \u201Cb\u201D\u2026\n",
                       false,
                       {"  ~07\"a\" -- \"b\"..."},
                       {"d.md:1:1: warning: \"\u201C\" (U+201C) written as '\"' (2 times)",
                        "d.md:1:3: warning: \"\u201D\" (U+201D) written as '\"' (2 times)",
                        "d.md:1:5: warning: \"\u2014\" (U+2014) written as \"--\" (1 time)",
                        "d.md:1:10: warning: \"\u2026\" (U+2026) written as \"...\" (1 time)"}},
        character_case{"entities_like_any_character_placed_at_the_reference",
                       "x &copy; y &mdash;\n",
                       false,
                       {"  ~07x (C) y --"},
                       {"d.md:1:3: warning: \"\u00A9\" (U+00A9) written as \"(C)\" (1 time)",
                        "d.md:1:12: warning: \"\u2014\" (U+2014) written as \"--\" (1 time)"}},
        character_case{"no_near_form_a_stand_in_and_a_warning_per_run",
                       "ab \u4E2D\u6587 c &#x1F600;\n",
                       false,
                       {"  ~07ab " + square + square + " c " + square},
                       {"d.md:1:4: warning: \"\u4E2D\u6587\" (U+4E2D U+6587) has no near form in "
                        "code page 437; shown as \"" +
                            square + square + "\"",
                        "d.md:1:9: warning: \"\U0001F600\" (U+1F600) has no near form in code page "
                        "437; shown as \"" +
                            square + "\""}},
        character_case{"raw_html_references_and_characters_placed",
                       "<p>a &hellip; &rarr; &#8220;x&#x201D; &amp;copy; \u00A9</p>\n",
                       false,
                       {},
                       {"d.md:1:6: warning: \"\u2026\" (U+2026) written as \"...\" (1 time)",
                        "d.md:1:22: warning: \"\u201C\" (U+201C) written as '\"' (1 time)",
                        "d.md:1:30: warning: \"\u201D\" (U+201D) written as '\"' (1 time)",
                        "d.md:1:50: warning: \"\u00A9\" (U+00A9) written as \"(C)\" (1 time)"}},
        character_case{"a_long_run_named_by_its_start",
                       "\u4E2D\u6587\u4E2D\u6587\u4E2D\n",
                       false,
                       {"  ~07" + square + square + square + square + square},
                       {"d.md:1:1: warning: \"\u4E2D\u6587\u4E2D\u6587\" ... (U+4E2D U+6587 U+4E2D "
                        "U+6587 ...) has no near form in code page 437; shown as 5 times \"" +
                        square + "\""}},
        character_case{"addresses_placed_where_the_source_writes_them",
                       "see https://example.com/a\u2014b\n\n[x](http://x/\u00A9 \"\u2026\")\n",
                       false,
                       {},
                       {"d.md:1:26: warning: \"\u2014\" (U+2014) written as \"--\" ...",
                        "d.md:3:14: warning: \"\u00A9\" (U+00A9) written as \"(C)\" (1 time)",
                        "d.md:3:17: warning: \"\u2026\" (U+2026) written as \"...\" (1 time)"}},
        character_case{"code_spans_code_blocks_and_table_cells_placed",
                       "- item `a\u2014b`\n\n```\nx \u00A9\n```\n\n| a | b |\n|---|---|\n| x "
                       "\u2014 y | c |\n",
                       false,
                       {},
                       {"d.md:1:10: warning: \"\u2014\" (U+2014) written as \"--\" (2 times)",
                        "d.md:4:3: warning: \"\u00A9\" (U+00A9) written as \"(C)\" (1 time)"}},
        character_case{"other_scripts_in_latin_letters",
                       "\u0414\u0430\n",
                       false,
                       {"  ~07Da"},
                       {"d.md:1:1: warning: \"\u0414\" (U+0414) written as \"D\" (1 time)",
                        "d.md:1:2: warning: \"\u0430\" (U+0430) written as \"a\" (1 time)"}},
        character_case{"combining_marks_joined_with_their_letter_or_left_out",
                       "Mu\u0308ller x\u0308 \u2713\n",
                       false,
                       {"  ~07M\u00FCller x \u221A"},
                       {"d.md:1:3: warning: \"\u0308\" (U+0308) joined with the letter before it "
                        "(1 time)",
                        "d.md:1:10: warning: \"\u0308\" (U+0308) left out (1 time)",
                        "d.md:1:12: warning: \"\u2713\" (U+2713) written as \"\u221A\" (1 time)"}},
        character_case{"format_characters_left_out",
                       "a\u200Bb\n",
                       false,
                       {"  ~07ab"},
                       {"d.md:1:2: warning: \"\u200B\" (U+200B) left out (1 time)"}},
        character_case{"front_matter_text_placed_in_the_front_matter",
                       "---\ntitle: \u201CT\u201D\nfooter: \"\u2014 x\"\n---\n# P\n",
                       false,
                       {},
                       {"d.md:2:8: warning: \"\u201C\" (U+201C) written as '\"' (1 time)",
                        "d.md:2:10: warning: \"\u201D\" (U+201D) written as '\"' (1 time)",
                        "d.md:3:10: warning: \"\u2014\" (U+2014) written as \"--\" (1 time)"}},
        character_case{
            "strict_every_character_an_error_with_its_near_form",
            "\u201Cx\u201D &#x4E2D;\n",
            true,
            {},
            {"d.md:1:1: \"\u201C\" (U+201C) has no code page 437 byte; write '\"' instead",
             "d.md:1:3: \"\u201D\" (U+201D) has no code page 437 byte; write '\"' instead",
             "d.md:1:5: \"\u4E2D\" (U+4E2D) has no code page 437 byte; code page 437 "
             "has no near form of it either; write it another way"}},
        character_case{"front_matter_asks_for_the_strict_mode",
                       "---\ntransliterate: false\n---\n\u2026\n",
                       true,
                       {},
                       {"d.md:4:1: \"\u2026\" (U+2026) has no code page 437 byte; write \"...\" "
                        "instead"}},
        character_case{"unknown_keys_with_their_nested_lines_ignored_in_source_order",
                       "---\nlayout: post\ntags:\n  - a\nstyles:\n  colour: 07\njust words\n---\n"
                       "```\n" +
                           std::string(77, 'x') + "\n```\n\n\u201Cq\u201D\n",
                       false,
                       {},
                       {"d.md:2:1: warning: unknown front matter key \"layout\" ignored; the keys "
                        "are ...",
                        "d.md:3:1: warning: unknown front matter key \"tags\" ignored; ...",
                        "d.md:6:1: warning: unknown style \"colour\" ignored; the styles are ...",
                        "d.md:7:1: warning: a front matter line reads \"key: value\"; this one is "
                        "ignored",
                        "d.md:10:1: warning: ...",
                        "d.md:13:1: warning: \"\u201C\" (U+201C) written as '\"' (1 time)",
                        "d.md:13:3: warning: \"\u201D\" (U+201D) written as '\"' (1 time)"}},
        character_case{"crlf_source_keeps_its_lines",
                       "a \u2014 b\r\n\r\n```foliant\r\n~0Fraw\r\n```\r\n",
                       false,
                       {"  ~07a -- b", "", "~0Fraw"},
                       {"d.md:1:3: warning: \"\u2014\" (U+2014) written as \"--\" (1 time)"}}),
    [](const auto& info) { return info.param.name; });

// The character at a 1-based line and column (in characters) of a source, and what follows it.
std::string at_place(const std::string& source, int line, int column) {
  std::size_t i = 0;
  for (int l = 1; l < line && i < source.size(); ++i)
    if (source[i] == '\n') ++l;
  for (int c = 1; c < column && i < source.size(); ++i)
    if ((static_cast<unsigned char>(source[i + 1]) & 0xC0) != 0x80) ++c;
  return source.substr(i, 12);
}

// Generated sources with a different Cyrillic letter in each block of many kinds, written as
// itself or as a numeric reference: every warning names the place where the source writes it.
TEST(character_places, point_at_the_character_or_its_reference_in_every_kind_of_block) {
  struct piece {
    const char* before;
    const char* after;
    bool reference_allowed;  // inside code a reference is text as it stands
  };
  const piece pieces[] = {
      {"plain ", " text", true},
      {"- item ", "", true},
      {"> quote ", "", true},
      {"1. *emph ", "*", true},
      {"a `code ", "` span", false},
      {"```\nfenced ", "\n```", false},
      {"    indented ", "", false},
      {"## Head ", "", true},
      {"[link ", "](http://x/)", true},
      {"a \\* escaped ", "", true},
      {"| a | b |\n|---|---|\n| x ", " | y |", true},
      {"<b>raw ", "</b>", true},
      {"<div>\nblock ", "\n</div>", true},
      {"text\nsoft ", " line", true},
  };
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string source;
    int inserted = 0;
    for (int n = 0; n < 12; ++n) {
      const piece& p = pieces[random() % std::size(pieces)];
      char32_t letter = U'\u0410' + char32_t(inserted++);
      std::string written;
      if (p.reference_allowed && random() % 2) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "&#x%04X;", unsigned(letter));
        written = buffer;
      } else {
        written = "\xD0" + std::string(1, char(0x90 + (letter - U'\u0410')));
      }
      source += std::string(p.before) + written + p.after + "\n\n";
    }
    auto result = authoring::convert_markdown(source, {});
    ASSERT_TRUE(result.ok()) << source;
    EXPECT_EQ(int(result.problems.size()), inserted) << source;
    for (const auto& problem : result.problems) {
      // The message opens with the character in quotes and its code point.
      std::string letter = problem.message.substr(1, 2);
      std::string code = problem.message.substr(8, 4);
      std::string there = at_place(source, problem.line, problem.column);
      EXPECT_TRUE(there.starts_with(letter) || there.starts_with("&#x" + code))
          << problem.line << ":" << problem.column << " " << problem.message << " finds \"" << there
          << "\" in\n"
          << source;
    }
  }
}

// The manual's table of front matter keys lists exactly the keys the reader knows.
TEST(front_matter_keys, are_the_ones_the_manual_lists) {
  std::ifstream in(FOLIANT_SOURCE_DIR "/README.md");
  ASSERT_TRUE(in) << "README.md";
  std::stringstream text;
  text << in.rdbuf();
  std::string readme = text.str();
  std::size_t table = readme.find("| key | value |");
  ASSERT_NE(table, std::string::npos) << "the manual's front matter table";
  std::istringstream rows(readme.substr(table));
  std::set<std::string> listed;
  static const std::regex row(R"(^ *\| `([a-z_]+)`)");
  std::string line;
  std::getline(rows, line);
  std::getline(rows, line);
  while (std::getline(rows, line) && line.find_first_not_of(' ') != std::string::npos &&
         line[line.find_first_not_of(' ')] == '|') {
    std::smatch m;
    if (std::regex_search(line, m, row)) listed.insert(m[1]);
  }
  std::set<std::string> known;
  for (auto key : authoring::front_matter_keys()) known.insert(std::string(key));
  EXPECT_EQ(listed, known);
}

}  // namespace
