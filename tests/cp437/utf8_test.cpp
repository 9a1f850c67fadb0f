// The UTF-8 decoder's steps: what each sequence decodes to and how many bytes a fault takes, so
// that one damaged character is reported once and the next one is read from the right byte.
#include "cp437/utf8.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

struct step_case {
  const char* name;
  std::string_view source;
  char32_t character;
  std::size_t length;
  cp437::utf8_fault fault;
};
void PrintTo(const step_case& c, std::ostream* os) { *os << c.name; }

class utf8_step_from_the_start : public testing::TestWithParam<step_case> {};

TEST_P(utf8_step_from_the_start, decodes_or_names_the_fault) {
  const auto& c = GetParam();
  std::vector<std::uint8_t> bytes(c.source.begin(), c.source.end());
  auto step = cp437::next_utf8(bytes, 0);
  EXPECT_EQ(step.fault, c.fault);
  EXPECT_EQ(step.length, c.length);
  if (c.fault == cp437::utf8_fault::none || c.character != 0) {
    EXPECT_EQ(step.character, c.character);
  }
}

using enum cp437::utf8_fault;
INSTANTIATE_TEST_SUITE_P(
    cases, utf8_step_from_the_start,
    testing::Values(step_case{"ascii", "ab", U'a', 1, none},
                    step_case{"two_bytes", "\u00E9x", U'\u00E9', 2, none},
                    step_case{"three_bytes", "\u2593", U'\u2593', 3, none},
                    step_case{"four_bytes", "\U0001F600", U'\U0001F600', 4, none},
                    step_case{"continuation_byte_alone", "\x80z", 0, 1, stray_byte},
                    step_case{"lead_past_f7", "\xF8\x80", 0, 1, stray_byte},
                    step_case{"cut_by_the_end", "\xE2\x94", 0, 2, cut_short},
                    step_case{"cut_by_ascii_keeps_the_ascii", "\xE2x", 0, 1, cut_short},
                    step_case{"overlong_slash", "\xC0\xAF", U'/', 2, overlong},
                    step_case{"surrogate", "\xED\xA0\x80", 0xD800, 3, not_a_character},
                    step_case{"past_10ffff", "\xF4\x90\x80\x80", 0x110000, 4, not_a_character}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(append_utf8, writes_what_the_decoder_reads_back) {
  for (char32_t c :
       {U'\0', U'~', U'\u00A0', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    cp437::append_utf8(text, c);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    auto step = cp437::next_utf8(bytes, 0);
    EXPECT_EQ(step.fault, cp437::utf8_fault::none) << unsigned(c);
    EXPECT_EQ(step.character, c);
    EXPECT_EQ(step.length, bytes.size()) << unsigned(c);
  }
}

}  // namespace
