// Source encodings: UTF-8 through the code page 437 glyphs with line ends made CR LF, or raw bytes.
#include "document/encoding.h"

#include <gtest/gtest.h>

#include "tests/document/bytes.h"

namespace {

using document::text_encoding;

struct mapping_case {
  const char* name;
  std::string source;
  std::string expected;  // code page 437 bytes
};
void PrintTo(const mapping_case& c, std::ostream* os) { *os << c.name; }

class utf8_document : public testing::TestWithParam<mapping_case> {};

TEST_P(utf8_document, maps_to_code_page_437) {
  const auto& c = GetParam();
  auto decoded = document::decode_document(bytes(c.source), text_encoding::utf8);
  EXPECT_TRUE(decoded.errors.empty()) << decoded.errors.front().message;
  EXPECT_EQ(as_string(decoded.bytes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, utf8_document,
    testing::Values(
        mapping_case{"ascii", "Hello ~0E~~\n", "Hello ~0E~~\r\n"},
        mapping_case{"lf_line_ends", "a\n\nb\n", "a\r\n\r\nb\r\n"},
        mapping_case{"crlf_line_ends_kept", "a\r\nb\r\n", "a\r\nb\r\n"},
        mapping_case{"lone_cr_left_for_validation", "a\rb\n", "a\rb\r\n"},
        mapping_case{"cr_cr_lf", "a\r\r\n", "a\r\r\n"},
        mapping_case{"latin", "\u00E9\u00C7\u00FF\u00DF\n", "\x82\x80\x98\xE1\r\n"},
        mapping_case{"box_drawing", "\u250C\u2500\u2510\u2551\u2588\n", "\xDA\xC4\xBF\xBA\xDB\r\n"},
        mapping_case{"nbsp_is_ff", "a\u00A0b\n",
                     "a\xFF"
                     "b\r\n"},
        mapping_case{"control_glyphs", "\u263A\u2193\u2302\u25D8\n", "\x01\x19\x7F\x08\r\n"},
        mapping_case{"control_characters", "\t\f\x1A\n", "\x09\x0C\x1A\r\n"},
        mapping_case{"greek_and_maths", "\u03B1\u03C0\u221E\u00B2\n", "\xE0\xE3\xEC\xFD\r\n"},
        mapping_case{"bom_skipped", "\xEF\xBB\xBFx\n", "x\r\n"},
        mapping_case{"unended_last_line_gets_its_line_end", "a\nb", "a\r\nb\r\n"},
        mapping_case{"unended_lone_cr_stays_for_validation", "a\r", "a\r\r\n"},
        mapping_case{"empty_stays_empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(utf8_document, says_when_it_skipped_a_byte_order_mark) {
  EXPECT_TRUE(document::decode_document(bytes("\xEF\xBB\xBFx"), text_encoding::utf8).skipped_bom);
  EXPECT_FALSE(document::decode_document(bytes("x"), text_encoding::utf8).skipped_bom);
}

struct fault_case {
  const char* name;
  std::string source;
  int line;
  int column;
  const char* says;
};
void PrintTo(const fault_case& c, std::ostream* os) { *os << c.name; }

class utf8_faults : public testing::TestWithParam<fault_case> {};

TEST_P(utf8_faults, name_line_column_and_character) {
  const auto& c = GetParam();
  auto decoded = document::decode_document(bytes(c.source), text_encoding::utf8);
  ASSERT_EQ(decoded.errors.size(), 1u);
  EXPECT_EQ(decoded.errors[0].line, c.line);
  EXPECT_EQ(decoded.errors[0].column, c.column);
  EXPECT_NE(decoded.errors[0].message.find(c.says), std::string::npos) << decoded.errors[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    cases, utf8_faults,
    testing::Values(fault_case{"euro_sign", "price: \u20AC5\n", 1, 8, "U+20AC"},
                    fault_case{"columns_count_characters", "\u00E9\u00E9\u2713\n", 1, 3, "U+2713"},
                    fault_case{"second_line", "ok\n\u00E9x\u4E2D\n", 2, 3, "U+4E2D"},
                    fault_case{"emoji", "\U0001F600", 1, 1, "U+1F600"},
                    fault_case{"stray_continuation_byte", "ab\x80\n", 1, 3, "invalid UTF-8"},
                    fault_case{"cut_short", "ab\xC3", 1, 3, "cut short"},
                    fault_case{"cut_short_before_ascii", "\xE2\x94x", 1, 1, "cut short"},
                    fault_case{"overlong", "\xC0\xAF", 1, 1, "too many bytes"},
                    fault_case{"surrogate", "\xED\xA0\x80", 1, 1, "no character"},
                    fault_case{"beyond_unicode", "\xF4\x90\x80\x80", 1, 1, "no character"},
                    fault_case{"invalid_lead", "\xFF", 1, 1, "invalid UTF-8"},
                    fault_case{"bom_after_the_start", "x\xEF\xBB\xBF", 1, 2, "U+FEFF"},
                    fault_case{"lf_glyph", "first\nab\u25D9cd\n", 2, 3,
                               "U+25D9 \"\u25D9\" is code page 437 byte 0x0A"},
                    fault_case{"cr_glyph", "a\nb\nxy\u266Az\n", 3, 3,
                               "U+266A \"\u266A\" is code page 437 byte 0x0D"},
                    fault_case{"cr_glyph_before_lf", "\u266A\n", 1, 1, "byte 0x0D (CR)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(cp437_document, takes_the_bytes_as_they_are) {
  std::string raw = "a\nb\r\n\x80\xFF\xEF\xBB\xBF~";
  auto decoded = document::decode_document(bytes(raw), text_encoding::cp437);
  EXPECT_TRUE(decoded.errors.empty());
  EXPECT_EQ(as_string(decoded.bytes), raw);
}

TEST(utf8_title, keeps_line_ends_for_the_title_check) {
  auto decoded = document::decode_title(bytes("a\nb"), text_encoding::utf8);
  EXPECT_EQ(as_string(decoded.bytes), "a\nb");
}

TEST(cp437_to_utf8, every_byte_but_cr_and_lf_comes_back_through_utf8) {
  for (int b = 0; b < 256; ++b) {
    if (b == 0x0D || b == 0x0A) continue;
    std::vector<std::uint8_t> one{std::uint8_t(b), 0x0D, 0x0A};
    auto utf8 = document::cp437_to_utf8(one, true);
    auto back = document::decode_document(bytes(utf8), text_encoding::utf8);
    ASSERT_TRUE(back.errors.empty()) << "byte " << b;
    EXPECT_EQ(back.bytes, one) << "byte " << b;
  }
}

TEST(cp437_to_utf8, line_ends_come_back_and_a_lone_cr_or_lf_is_named_at_its_place) {
  const char* clean[] = {"\r\n", "a\r\n", "x\r\n\r\n"};
  for (const char* raw : clean) {
    auto back = document::decode_document(bytes(document::cp437_to_utf8(bytes(raw), true)),
                                          text_encoding::utf8);
    EXPECT_TRUE(back.errors.empty());
    EXPECT_EQ(as_string(back.bytes), raw) << testing::PrintToString(std::string(raw));
  }
  // A CR or LF inside a line comes out as its glyph, which cannot go back into a line.
  struct {
    const char* raw;
    int line, column;
  } lone[] = {
      {"a\r\r\n", 1, 2}, {"\n", 1, 1}, {"\r", 1, 1}, {"a\r\n\n", 2, 1}, {"x\r\nab\rc\r\n", 2, 3}};
  for (const auto& c : lone) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.raw)));
    auto back = document::decode_document(bytes(document::cp437_to_utf8(bytes(c.raw), true)),
                                          text_encoding::utf8);
    ASSERT_EQ(back.errors.size(), 1u);
    EXPECT_EQ(back.errors[0].line, c.line);
    EXPECT_EQ(back.errors[0].column, c.column);
  }
}

TEST(cp437_to_utf8, writes_glyphs_and_lf_line_ends) {
  EXPECT_EQ(document::cp437_to_utf8(bytes("a\r\n\x82\xFF\x19\r\n"), true),
            "a\n\u00E9\u00A0\u2193\n");
  EXPECT_EQ(document::cp437_to_utf8(bytes("\x0C\t\x1A"), true), "\f\t\u2192");
  EXPECT_EQ(document::cp437_to_utf8(bytes("a\r\n"), false), "a\u266A\u25D9");
}

}  // namespace
