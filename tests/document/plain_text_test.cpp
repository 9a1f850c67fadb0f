// The plain text: what the painter shows of each line, markup gone, one blank for the wide blank.
#include "document/plain_text.h"

#include <gtest/gtest.h>

#include "tests/document/bytes.h"

namespace {

TEST(plain_text, keeps_what_takes_a_column) {
  struct {
    const char* text;
    const char* plain;
  } cases[] = {
      {"~0Ehello~07 x\r\n", "hello x\r\n"},    // colour codes take none
      {"a~~b\r\n", "a~b\r\n"},                 // an escaped tilde is one
      {"a~ b~\r\n", "a~ b~\r\n"},              // a tilde that starts no markup shows
      {"~Ax\r\n", "Ax\r\n"},                   // before one hex digit it vanishes
      {"~#1\r\nnext~#\r\n", "\r\nnext\r\n"},   // label markers, finished or not
      {"one\xFFtwo\r\n", "one two\r\n"},       // the justification blank
      {"\x0C\tx\xB3\r\n", "\x0C\tx\xB3\r\n"},  // form feed, TAB and glyphs as they are
      {"last line", "last line\r\n"},          // a missing line end is given
      {"cut\rshort\r\n", "cut\r\n"},           // the painter stops at a CR inside a line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(as_string(document::plain_text(bytes(c.text))), c.plain);
  }
}

}  // namespace
