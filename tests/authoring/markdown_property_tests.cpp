// Generated Markdown (parts, pages, paragraphs, lists, code, tables, headings in the flow) always
// gives a document that obeys the document rules, whose pages start at multiples of 22, in which
// every menu entry's key, pressed on its menu page in the real viewer, brings the page it names
// with the heading on row 2, and in which every page is brought so by some menu's key. And a code
// block wider than the screen, as Right shows it in the real viewer.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "authoring/markdown_document.h"
#include "document/encoding.h"
#include "document/page_map.h"
#include "document/validation.h"
#include "tests/support/pc_keys.h"
#include "tests/support/viewer_session.h"

namespace {

namespace keys = test_support::keys;

const std::vector<std::string> vocabulary = {
    "page",   "reader",   "key",      "menu",    "colour",
    "line",   "window",   "document", "text",    "label",
    "the",    "a",        "of",       "to",      "and",
    "jumps",  "shows",    "prints",   "quietly", "extraordinarily",
    "~",      "tilde~",   "x",        "PgDn",    "DOS",
    "screen", "{braces}", "3.5",      "C:\\DOCS"};

struct generator {
  std::mt19937_64 random;
  bool author_keys = true;            // headings may name their own keys
  int part_level = 1;                 // parts at this heading level, pages one below
  int most_pages = 6;                 // of a part
  std::vector<std::string> headings;  // of the parts and pages, in order
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  std::string words(int low, int high) {
    std::string out;
    for (int n = pick(low, high); n > 0; --n) {
      std::string w = vocabulary[pick(0, int(vocabulary.size()) - 1)];
      if (pick(0, 9) == 0) w = "*" + w + "*";
      if (pick(0, 12) == 0) w = "`" + w + "`";
      out += (out.empty() ? "" : " ") + w;
    }
    return out;
  }

  std::string title() {
    std::string t = words(1, 4);
    // A title of its own: no markup, so the screen shows it as the menu names it.
    std::string plain;
    for (char c : t)
      if (c != '*' && c != '`') plain += c;
    return plain + " " + std::to_string(pick(0, 999));
  }

  std::string block() {
    switch (pick(0, 6)) {
      case 0: {
        std::string list;
        for (int n = pick(1, 5); n > 0; --n)
          list += (pick(0, 1) ? "- " : "1. ") + words(1, 20) + "\n";
        return list;
      }
      case 1: {
        std::string code = "```\n";
        for (int n = pick(1, 6); n > 0; --n) code += words(1, 8) + "\n";
        return code + "```\n";
      }
      case 2: {
        std::string table = "| " + words(1, 2) + " | " + words(1, 2) + " |\n|---|---|\n";
        for (int n = pick(1, 4); n > 0; --n)
          table += "| " + words(1, 12) + " | " + words(1, 6) + " |\n";
        return table;
      }
      case 3:
        return "> " + words(3, 30) + "\n";
      case 4:
        return std::string(std::size_t(part_level + 2), '#') + " Q " + title() +
               (author_keys && pick(0, 3) == 0 ? " {F" + std::to_string(pick(1, 9)) + "}" : "") +
               "\n" + words(2, 20) + "\n";
      default:
        return words(5, 90) + "\n";
    }
  }

  std::string document() {
    std::string md = "---\nfooter: \"PgDn next page    F10 {F10}\"\n---\n";
    if (pick(0, 1)) md += words(5, 40) + "\n\n";
    std::string part(std::size_t(part_level), '#'), page(std::size_t(part_level + 1), '#');
    for (int parts = pick(1, 3); parts > 0; --parts) {
      headings.push_back("Part " + std::to_string(parts) + ": " + title());
      md += part + " " + headings.back() + "\n\n";
      if (pick(0, 1)) md += words(3, 30) + "\n\n";
      for (int pages = pick(0, most_pages); pages > 0; --pages) {
        // Braces that hold no attribute are the heading's text.
        headings.push_back(title() + (!author_keys && pick(0, 5) == 0 ? " {string}" : ""));
        md += page + " " + headings.back() +
              (author_keys && pick(0, 7) == 0 ? " {F" + std::to_string(pick(1, 9)) + "}" : "") +
              "\n\n";
        for (int blocks = pick(0, 5); blocks > 0; --blocks) md += block() + "\n";
      }
    }
    return md;
  }
};

std::string trimmed(const std::string& s) {
  std::size_t from = s.find_first_not_of(' ');
  std::size_t to = s.find_last_not_of(' ');
  return from == std::string::npos ? "" : s.substr(from, to - from + 1);
}

// A screen row as UTF-8, the 0xFF blank as a blank.
std::string row_utf8(const test_support::viewer_session& s, int row) {
  std::string bytes = s.row_text(row);
  std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
  for (auto& b : raw)
    if (b == 0xFF || b == 0) b = ' ';
  return document::cp437_to_utf8(raw, true);
}

TEST(generated_markdown, obeys_the_rules_and_every_menu_key_brings_its_page) {
  static const std::regex entry(R"(^ *F(10|[1-9])  +(\S.*)$)");
  int entries_pressed = 0;
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    generator g{std::mt19937_64(seed)};
    std::string md = g.document();
    auto converted = authoring::convert_markdown(md, {});
    ASSERT_TRUE(converted.ok()) << converted.problems.front().message << "\n" << md;

    auto decoded = document::decode_document(
        {reinterpret_cast<const std::uint8_t*>(converted.text.data()), converted.text.size()},
        document::text_encoding::cp437);
    ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front().message;
    auto problems = document::validate_document(decoded.bytes);
    ASSERT_FALSE(document::has_errors(problems)) << problems.front().message;
    for (const auto& p : problems) ADD_FAILURE() << "warning: " << p.message;

    auto pages = document::page_map_of(decoded.bytes);
    // Headings in the flow ("Q ...") are labelled places, not pages.
    auto in_flow = [](const std::string& title) { return title.rfind("Q ", 0) == 0; };
    for (const auto& page : pages)
      if (!in_flow(page.heading))
        EXPECT_EQ((page.row - 1) % 22, 0) << "page \"" << page.heading << "\" at Row " << page.row;

    test_support::viewer_session session(std::string(decoded.bytes.begin(), decoded.bytes.end()),
                                         {.title = "Generated"});
    for (const auto& part : pages) {
      if (part.heading.rfind("Part ", 0) != 0) continue;
      SCOPED_TRACE("menu of \"" + part.heading + "\"");
      std::vector<std::uint16_t> to_menu = {keys::home};
      to_menu.insert(to_menu.end(), (part.row - 1) / 22, keys::page_down);
      session.press(to_menu);
      ASSERT_TRUE(session.waiting());
      ASSERT_EQ(session.top_line(), part.row - 1);
      struct found {
        int key;
        std::string title;
      };
      std::vector<found> entries;
      for (int r = 1; r <= 23; ++r) {
        std::smatch m;
        std::string text = row_utf8(session, r);
        if (std::regex_match(text, m, entry)) entries.push_back({std::stoi(m[1]), trimmed(m[2])});
      }
      for (const found& e : entries) {
        SCOPED_TRACE("F" + std::to_string(e.key) + " " + e.title);
        ++entries_pressed;
        std::vector<std::uint16_t> path = to_menu;
        path.push_back(keys::f(e.key));
        session.press(path);
        ASSERT_TRUE(session.waiting());
        EXPECT_EQ(trimmed(row_utf8(session, 1)), "") << "the marker line shows blank";
        EXPECT_EQ(trimmed(row_utf8(session, 2)), e.title);
        if (!in_flow(e.title)) EXPECT_EQ(session.top_line() % 22, 0);
      }
    }
  }
  EXPECT_GT(entries_pressed, 24) << "the menus were found on the screen";
}

// Parts of up to twenty pages, at heading level 1, 2 or 3, with no keys named by the author:
// every page and every part after the first is brought by a key pressed on some part's menu page,
// so a part of more than nine pages is continued rather than leaving pages without a key.
TEST(generated_markdown, every_page_is_reached_by_a_key_from_a_menu) {
  static const std::regex entry(R"(^ *F(10|[1-9])  +(\S.*)$)");
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    generator g{std::mt19937_64(seed), false, int(seed % 3) + 1, 20};
    std::string md = g.document();
    auto converted = authoring::convert_markdown(md, {});
    ASSERT_TRUE(converted.ok()) << converted.problems.front().message << "\n" << md;
    auto decoded = document::decode_document(
        {reinterpret_cast<const std::uint8_t*>(converted.text.data()), converted.text.size()},
        document::text_encoding::cp437);
    ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front().message;
    ASSERT_FALSE(document::has_errors(document::validate_document(decoded.bytes)));

    auto pages = document::page_map_of(decoded.bytes);
    test_support::viewer_session session(std::string(decoded.bytes.begin(), decoded.bytes.end()),
                                         {.title = "Generated"});
    std::set<std::string> reached;  // the headings that a menu key brought to row 2
    for (const auto& part : pages) {
      if (part.heading.rfind("Part ", 0) != 0) continue;
      std::vector<std::uint16_t> to_menu = {keys::home};
      to_menu.insert(to_menu.end(), (part.row - 1) / 22, keys::page_down);
      session.press(to_menu);
      ASSERT_TRUE(session.waiting());
      std::vector<int> menu_keys;
      for (int r = 1; r <= 23; ++r) {
        std::smatch m;
        std::string text = row_utf8(session, r);
        if (std::regex_match(text, m, entry)) menu_keys.push_back(std::stoi(m[1]));
      }
      for (int key : menu_keys) {
        std::vector<std::uint16_t> path = to_menu;
        path.push_back(keys::f(key));
        session.press(path);
        ASSERT_TRUE(session.waiting());
        reached.insert(trimmed(row_utf8(session, 2)));
      }
    }
    for (std::size_t i = 1; i < g.headings.size(); ++i)
      EXPECT_TRUE(reached.count(g.headings[i]))
          << "no menu key brings \"" << g.headings[i] << "\"\n"
          << md;
  }
}

// A code block wider than the screen, below prose in several styles: every Right shows each of
// its lines from the same column, whole, as its source line has it at the margin plus 2.
TEST(wide_code_block, right_shows_every_line_from_the_same_column) {
  const std::vector<std::string> code = {
      "./configure --prefix=/usr --sysconfdir=/etc --localstatedir=/var --disable-static x",
      "make -j4 CFLAGS='-O2 -g' LDFLAGS='-Wl,--as-needed' V=1 all check install-strip y", "make"};
  std::string md = "# Wide\n\nSome *words* and `code` and **strong** ones.\n\n```\n";
  for (const std::string& line : code) md += line + "\n";
  md += "```\n";
  auto converted = authoring::convert_markdown(md, {});
  ASSERT_TRUE(converted.ok()) << converted.problems.front().message;
  test_support::viewer_session session(converted.text, {.title = "Wide"});
  session.press({keys::home});
  int first_row = 0;  // the row of the code's first line
  for (int r = 1; r <= 23 && !first_row; ++r)
    if (row_utf8(session, r).find("./configure") != std::string::npos) first_row = r;
  ASSERT_GT(first_row, 0);
  for (int steps = 1; steps <= 3; ++steps) {
    SCOPED_TRACE(std::to_string(steps) + " times Right");
    std::vector<std::uint16_t> path = {keys::home};
    path.insert(path.end(), steps, keys::right);
    session.press(path);
    ASSERT_TRUE(session.waiting());
    // The line's colour code takes 3 of the skipped bytes; every byte after it is a column.
    std::size_t from = std::size_t(20 * steps - 3);
    for (std::size_t n = 0; n < code.size(); ++n) {
      std::string shown = "    " + code[n];  // the margin and the block's indent
      shown = from < shown.size() ? shown.substr(from, 80) : "";
      shown.resize(80, ' ');
      EXPECT_EQ(row_utf8(session, first_row + int(n)), shown) << "code line " << n;
    }
  }
}

}  // namespace
