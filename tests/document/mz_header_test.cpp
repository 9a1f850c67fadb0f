// The MZ header's fields for a one-segment program, and their edge cases.
#include "document/mz_header.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct size_case {
  const char* name;
  std::size_t image_size;
  std::uint16_t last_page_bytes;
  std::uint16_t pages;
  std::uint16_t minimum_extra;
};
void PrintTo(const size_case& c, std::ostream* os) { *os << c.name; }

class mz_sizes : public testing::TestWithParam<size_case> {};

TEST_P(mz_sizes, follow_from_the_image_size) {
  const auto& c = GetParam();
  auto header = document::make_mz_header(c.image_size);
  EXPECT_EQ(header.last_page_bytes, c.last_page_bytes);
  EXPECT_EQ(header.pages, c.pages);
  EXPECT_EQ(header.minimum_extra, c.minimum_extra);
}

INSTANTIATE_TEST_SUITE_P(
    cases, mz_sizes,
    testing::Values(
        // The three deliverables' published figures.
        size_case{"guide", 47757, 205, 94, 1111}, size_case{"companion", 25641, 105, 51, 2493},
        size_case{"agreement", 17682, 338, 35, 2990},
        // File size a multiple of 512: no partial last page.
        size_case{"file_two_pages", 1024 - 64, 0, 2, 4096 - 60},
        size_case{"file_one_byte_more", 1025 - 64, 1, 3, 4096 - 61},
        size_case{"file_one_byte_less", 1023 - 64, 511, 2, 4096 - 60},
        // Image size a multiple of 16: exact; one byte more costs a whole paragraph.
        size_case{"image_paragraphs", 3200, (3264 % 512), 7, 4096 - 200},
        size_case{"image_one_byte_over", 3201, (3265 % 512), 7, 4096 - 201},
        // The largest image that fits the segment ends at 0xFFFF.
        size_case{"largest", 65280, (65344 % 512), 128, 16},
        // 4096 - 230 = 0xF1A: one paragraph more keeps 0x1A out of the header.
        size_case{"minimum_extra_low_byte_1a", 230 * 16, (230 * 16 + 64) % 512, 8, 0xF1B},
        size_case{"minimum_extra_0x11a", (4096 - 0x11A) * 16, ((4096 - 0x11A) * 16 + 64) % 512,
                  ((4096 - 0x11A) * 16 + 64 + 511) / 512, 0x11B}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(mz_header, fixed_fields_load_one_segment_with_the_stack_at_its_top) {
  auto h = document::make_mz_header(47757);
  EXPECT_EQ(h.signature, 0x5A4D);
  EXPECT_EQ(h.relocations, 0);
  EXPECT_EQ(h.header_paragraphs, 4);
  EXPECT_EQ(h.maximum_extra, 0xFFFF);
  EXPECT_EQ(h.initial_ss, 0xFFF0);
  EXPECT_EQ(h.initial_sp, 0xFFFE);
  EXPECT_EQ(h.checksum, 0);
  EXPECT_EQ(h.initial_ip, 0x0100);
  EXPECT_EQ(h.initial_cs, 0xFFF0);
  EXPECT_EQ(h.relocation_table, 0x0040);
  EXPECT_EQ(h.overlay, 0);
}

TEST(mz_header, encodes_words_low_byte_first_then_36_zero_bytes) {
  auto bytes = document::encode_mz_header(document::make_mz_header(47757));
  const std::uint8_t expected[28] = {'M',  'Z',  205,  0,    94,   0,    0,    0,    4, 0,
                                     0x57, 0x04, 0xFF, 0xFF, 0xF0, 0xFF, 0xFE, 0xFF, 0, 0,
                                     0x00, 0x01, 0xF0, 0xFF, 0x40, 0x00, 0,    0};
  for (std::size_t i = 0; i < 28; ++i) EXPECT_EQ(bytes[i], expected[i]) << "offset " << i;
  EXPECT_TRUE(std::all_of(bytes.begin() + 28, bytes.end(), [](auto b) { return b == 0; }));
  EXPECT_EQ(binary::read_mz_header(bytes), document::make_mz_header(47757));
}

TEST(mz_header, minimum_extra_never_ends_a_type_listing) {
  for (std::size_t image = 2048; image <= 65280; ++image) {
    auto h = document::make_mz_header(image);
    ASSERT_NE(h.minimum_extra & 0xFF, 0x1A) << "image " << image;
    // The block still covers the whole 64 KB segment.
    ASSERT_GE((image + 15) / 16 + h.minimum_extra, 4096u) << "image " << image;
    ASSERT_LE((image + 15) / 16 + h.minimum_extra, 4097u) << "image " << image;
  }
}

}  // namespace
