// The title field: centred between NUL bytes, at most 80 characters, one line.
#include "document/title_field.h"

#include <gtest/gtest.h>

#include "document/build_error.h"
#include "tests/document/bytes.h"

namespace {

struct centring_case {
  const char* name;
  std::size_t length;
  std::size_t nul_before;
  std::size_t nul_after;
};
void PrintTo(const centring_case& c, std::ostream* os) { *os << c.name; }

class title_centring : public testing::TestWithParam<centring_case> {};

TEST_P(title_centring, puts_floor_half_of_the_room_before_the_title) {
  const auto& c = GetParam();
  std::vector<std::uint8_t> title(c.length);
  for (std::size_t i = 0; i < c.length; ++i) title[i] = std::uint8_t('A' + i % 26);
  auto field = document::make_title_field(title);
  for (std::size_t i = 0; i < c.nul_before; ++i) EXPECT_EQ(field[i], 0) << "byte " << i;
  for (std::size_t i = 0; i < c.length; ++i) EXPECT_EQ(field[c.nul_before + i], title[i]);
  for (std::size_t i = 80 - c.nul_after; i < 80; ++i) EXPECT_EQ(field[i], 0) << "byte " << i;
  EXPECT_EQ(c.nul_before + c.length + c.nul_after, 80u);
  EXPECT_EQ(document::title_from_field(field), title);
}

INSTANTIATE_TEST_SUITE_P(
    cases, title_centring,
    testing::Values(centring_case{"empty", 0, 40, 40}, centring_case{"one", 1, 39, 40},
                    centring_case{"odd_35", 35, 22, 23}, centring_case{"guide_51", 51, 14, 15},
                    centring_case{"agreement_36", 36, 22, 22}, centring_case{"even_78", 78, 1, 1},
                    centring_case{"odd_79", 79, 0, 1}, centring_case{"full_80", 80, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(title_field, keeps_a_tilde_cr_free_title_byte_for_byte) {
  auto title = bytes("~0E \x01\xFF\xDB~~");
  auto field = document::make_title_field(title);
  EXPECT_EQ(document::title_from_field(field), title);
}

struct refused_case {
  const char* name;
  std::string title;
  int column;
  const char* says;
};
void PrintTo(const refused_case& c, std::ostream* os) { *os << c.name; }

class title_refused : public testing::TestWithParam<refused_case> {};

TEST_P(title_refused, names_the_place) {
  const auto& c = GetParam();
  try {
    document::make_title_field(bytes(c.title));
    FAIL() << "accepted";
  } catch (const document::build_error& error) {
    EXPECT_EQ(error.line(), 1);
    EXPECT_EQ(error.column(), c.column);
    EXPECT_NE(error.message().find(c.says), std::string::npos) << error.message();
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, title_refused,
    testing::Values(refused_case{"too_long_81", std::string(81, 'x'), 81, "81 characters"},
                    refused_case{"too_long_200", std::string(200, 'x'), 81, "200 characters"},
                    refused_case{"line_feed", "two\nlines", 4, "line break"},
                    refused_case{"carriage_return", "ab\r", 3, "line break"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
