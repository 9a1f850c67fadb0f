// Volumes merged for one page: the screens the page keys reach of every volume before any search
// screen, every reference renumbered to the screen it meant, the lines following one another and a
// volume's found lines for an attribute it never shows taken from its first screen's attribute.
#include "screens/merged_volumes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using screens::document_screen;
using screens::document_screens;

// A screen told apart by the letter in its corner, all its keys leading to `to`.
document_screen made(char letter, std::uint8_t attribute, int to, bool by_search, int top = 0) {
  document_screen s;
  s.screen.characters[0] = std::uint8_t(letter);
  s.attribute = attribute;
  s.next.fill(to);
  s.found_nothing = to;
  s.by_search = by_search;
  s.top_line = top;
  return s;
}

TEST(merged_volumes, renumber_every_reference_and_follow_the_lines_on) {
  // Two lines; "c" is reached by searches only.
  document_screens first{{made('a', 7, 1, false), made('b', 7, 0, false, 1),
                          made('c', 3, 0, true, 1)},
                         {{7, {0, 2}}, {3, {1, 2}}}};
  // One line, and an attribute of its own.
  document_screens second{{made('d', 0x1f, 1, false), made('e', 0x1f, 0, true)}, {{0x1f, {1}}}};
  const document_screens* volumes[] = {&first, &second};
  int lines[] = {2, 1};
  screens::merged_volumes merged = screens::merge_volumes(volumes, lines);

  // a b d, then c e.
  std::string order;
  for (const document_screen& s : merged.screens.screens) order += char(s.screen.characters[0]);
  EXPECT_EQ(order, "abdce");
  EXPECT_EQ(merged.first_screen, (std::vector<int>{0, 2}));
  EXPECT_EQ(merged.volume_of, (std::vector<int>{0, 0, 1, 0, 1}));
  struct expected {
    char letter;
    int next;  // every page key's, and F finding nothing
    int top_line;
  };
  for (auto [letter, next, top_line] :
       {expected{'a', 1, 0}, {'b', 0, 1}, {'d', 4, 2}, {'c', 0, 1}, {'e', 2, 2}}) {
    SCOPED_TRACE(letter);
    const document_screen& s = merged.screens.screens[order.find(letter)];
    for (int n : s.next) EXPECT_EQ(n, next);
    EXPECT_EQ(s.found_nothing, next);
    EXPECT_EQ(s.top_line, top_line);
  }
  // The second volume has no 7 or 3, the first no 1f: each falls back to its first screen's.
  std::map<std::uint8_t, std::vector<int>> found = {
      {7, {0, 3, 4}}, {3, {1, 3, 4}}, {0x1f, {0, 3, 4}}};
  EXPECT_EQ(merged.screens.found, found);
}

}  // namespace
