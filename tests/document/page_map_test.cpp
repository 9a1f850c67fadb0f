// The page map read back from document text: marker lines with a heading below them.
#include "document/page_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<document::page_entry> map_of(const std::string& text) {
  return document::page_map_of({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(page_map, finds_marker_lines_followed_by_a_heading) {
  std::string text =
      "~0Eintro\r\n~#0\r\n~0E  Part one: A\r\n\r\n~#1 ~02\r\n  ~03~~Page\xFF one\r\n~#2\r\n\r\n"
      "x ~#3\r\nnext\r\n~#x\r\nhidden\r\n~#5\r\n";
  auto pages = map_of(text);
  ASSERT_EQ(pages.size(), 2u) << "a marker before a blank line, inside text, with a label that "
                                 "no key reaches, or on the last line is no page";
  EXPECT_EQ(pages[0].row, 2);
  EXPECT_EQ(pages[0].label, '0');
  EXPECT_EQ(pages[0].heading, "Part one: A");
  EXPECT_EQ(pages[1].row, 5);
  EXPECT_EQ(pages[1].heading, "~Page  one");
  EXPECT_EQ(document::key_of_label('0'), "F10");
  EXPECT_EQ(document::key_of_label('7'), "F7");
}

}  // namespace
