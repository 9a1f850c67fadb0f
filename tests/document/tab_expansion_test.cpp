// Tab expansion: stops counted in shown columns, markup taking none, line ends untouched.
#include "document/tab_expansion.h"

#include <gtest/gtest.h>

#include "tests/document/bytes.h"

namespace {

TEST(tab_expansion, fills_up_to_the_next_stop) {
  struct {
    const char* text;
    int stop;
    const char* expanded;
  } cases[] = {
      {"\tx\r\n", 8, "        x\r\n"},          {"abc\td\r\n", 4, "abc d\r\n"},
      {"abcd\te\r\n", 4, "abcd    e\r\n"},      {"a\t\tb\r\n", 3, "a     b\r\n"},
      {"~0Eab\tc\r\n", 4, "~0Eab  c\r\n"},  // the colour code takes no column
      {"~~\tx\r\n", 4, "~~   x\r\n"},       // the escaped tilde takes one
      {"a\tb\r\n\tc\r\n", 2, "a b\r\n  c\r\n"}, {"x\t\r\n", 1, "x \r\n"},
      {"a\rb\tc\r\n", 4, "a\rb   c\r\n"},  // a lone CR is left for validation, columns start anew
      {"no tabs\r\n", 8, "no tabs\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(as_string(document::expand_tabs(bytes(c.text), c.stop)), c.expanded);
  }
}

}  // namespace
