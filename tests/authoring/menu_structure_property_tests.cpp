// Generated Markdown documents of parts and pages, with keys given twice in a part, labelled
// headings in the flow, pages whose marker stands on the line above and a contents page, read in
// the real viewer: PgDn brings every page on the 22-line grid to the top, every menu lists every
// place of its part with the keys that reach it, the contents page lists every part, and every page
// that PgDn passes ends in its footer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "authoring/markdown_document.h"
#include "document/encoding.h"
#include "document/page_map.h"
#include "tests/support/menu_structure.h"
#include "tests/support/pc_keys.h"
#include "tests/support/viewer_session.h"

namespace {

namespace keys = test_support::keys;

const char* const footer = "PgDn next page    F10 {F10}    Esc quit";

const std::vector<std::string> vocabulary = {"page",   "reader", "key",      "menu",
                                             "colour", "line",   "window",   "text",
                                             "label",  "the",    "a",        "of",
                                             "to",     "and",    "shows",    "DOS",
                                             "screen", "PgDn",   "printing", "extraordinarily"};

struct generator {
  std::mt19937_64 random;
  int serial = 0;
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  std::string words(int low, int high) {
    std::string out;
    for (int n = pick(low, high); n > 0; --n)
      out += (out.empty() ? "" : " ") + vocabulary[pick(0, int(vocabulary.size()) - 1)];
    return out;
  }

  // Every title differs, so a menu entry names one place.
  std::string title() { return words(1, 3) + " " + std::to_string(++serial); }

  std::string blocks() {
    std::string md;
    for (int n = pick(0, 4); n > 0; --n) {
      switch (pick(0, 3)) {
        case 0:
          md += "- " + words(2, 12) + "\n- " + words(2, 12) + "\n\n";
          break;
        case 1:
          md += "### Q " + title() + " {F" + std::to_string(pick(1, 9)) + "}\n" + words(2, 20) +
                "\n\n";
          break;
        default:
          md += words(5, 80) + "\n\n";
      }
    }
    return md;
  }

  std::string document() {
    std::string md = "---\nfooter: \"" + std::string(footer) + "\"\n---\n";
    md += words(5, 30) + "\n\n";
    if (pick(0, 1)) md += "# Contents {-}\n\n" + words(3, 20) + "\n\n";
    for (int parts = pick(1, 3), part = 1; part <= parts; ++part) {
      md += "# Part " + std::to_string(part) + ": " + title() + "\n\n";
      if (pick(0, 1)) md += words(3, 30) + "\n\n";
      for (int pages = pick(1, 6), page = 1; page <= pages; ++page) {
        std::string attributes;
        if (page > 1 && pick(0, 4) == 0) attributes += " F" + std::to_string(pick(1, page - 1));
        if (page > 1 && pick(0, 5) == 0) attributes += " marker-above";
        md += "## " + title() + (attributes.empty() ? "" : " {" + attributes.substr(1) + "}") +
              "\n\n" + blocks();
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

std::string listed(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += "\n  " + p;
  return out;
}

TEST(generated_parts_and_menus, page_menus_contents_and_feet_hold_in_the_viewer) {
  int menus_checked = 0, contents_checked = 0;
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    generator g{std::mt19937_64(seed)};
    std::string md = g.document();
    auto converted = authoring::convert_markdown(md, {});
    ASSERT_TRUE(converted.ok()) << converted.problems.front().message << "\n" << md;
    auto decoded = document::decode_document(
        {reinterpret_cast<const std::uint8_t*>(converted.text.data()), converted.text.size()},
        document::text_encoding::cp437);
    ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front().message;
    auto places = document::page_map_of(decoded.bytes);

    test_support::viewer_session session(std::string(decoded.bytes.begin(), decoded.bytes.end()),
                                         {.title = "Generated"});
    test_support::menu_reader reader{[&](const std::vector<std::uint16_t>& path) {
                                       std::vector<std::uint16_t> pressed = {keys::home};
                                       pressed.insert(pressed.end(), path.begin(), path.end());
                                       session.press(pressed);
                                       ASSERT_TRUE(session.waiting());
                                     },
                                     [&](int row) {
                                       std::string bytes = session.row_text(row);
                                       std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
                                       for (auto& b : raw)
                                         if (b == 0xFF || b == 0) b = ' ';
                                       return trimmed(document::cp437_to_utf8(raw, true));
                                     },
                                     [&] { return session.top_line() + 1; }};

    EXPECT_EQ(listed(test_support::page_down_problems(reader, places)), "") << md;
    EXPECT_EQ(listed(test_support::menu_problems(reader, places)), "") << md;
    int found = 0;
    EXPECT_EQ(listed(test_support::contents_problems(reader, places, found)), "") << md;
    EXPECT_EQ(found, md.find("# Contents {-}") != std::string::npos ? 1 : 0) << md;
    EXPECT_EQ(
        listed(test_support::footer_problems(reader, places, test_support::footer_pattern(footer))),
        "")
        << md;
    menus_checked += int(std::count_if(places.begin(), places.end(), test_support::is_part));
    contents_checked += found;
  }
  EXPECT_GT(menus_checked, 16) << "the generated documents hold parts";
  EXPECT_GT(contents_checked, 0) << "some hold a contents page";
}

}  // namespace
