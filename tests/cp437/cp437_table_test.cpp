// The way back from Unicode against the glyph table itself, for every code point.
#include <gtest/gtest.h>

#include <optional>

#include "cp437/cp437.h"

namespace {

// Searched the slow way: the C0 controls and DEL stand for themselves, other characters for the
// one byte whose glyph they are.
std::optional<std::uint8_t> searched(char32_t c) {
  if (c < 0x20 || c == 0x7F) return std::uint8_t(c);
  for (int b = 0; b < 256; ++b)
    if (cp437::to_unicode(std::uint8_t(b)) == c) return std::uint8_t(b);
  return std::nullopt;
}

TEST(cp437, from_unicode_finds_every_glyph_and_nothing_else) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c)
    ASSERT_EQ(cp437::from_unicode(c), searched(c)) << std::hex << "U+" << unsigned(c);
  for (int b = 0x20; b < 256; ++b)
    if (b != 0x7F) EXPECT_EQ(cp437::from_unicode(cp437::to_unicode(std::uint8_t(b))), b);
}

}  // namespace
