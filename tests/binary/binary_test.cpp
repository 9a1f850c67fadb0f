// Hex for messages, and the MZ header's words and stated size.
#include <gtest/gtest.h>

#include <vector>

#include "binary/hex.h"
#include "binary/mz_header.h"

namespace {

TEST(hex, pads_to_the_digits_asked_and_never_cuts) {
  EXPECT_EQ(binary::hex(0x1A, 2), "0x1A");
  EXPECT_EQ(binary::hex(0x100), "0x0100");
  EXPECT_EQ(binary::hex(0x12345), "0x12345");
  EXPECT_EQ(binary::hex_digits(0xB8, 4), "00B8");
  EXPECT_EQ(binary::hex_digits(0xAB, 2, true), "ab");
}

TEST(mz_header, reads_the_words_low_byte_first_in_file_order) {
  std::vector<std::uint8_t> bytes(binary::mz_fields_size);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i + 1);
  auto h = binary::read_mz_header(bytes);
  EXPECT_EQ(h.signature, 0x0201);
  EXPECT_EQ(h.last_page_bytes, 0x0403);
  EXPECT_EQ(h.checksum, 0x1413);
  EXPECT_EQ(h.initial_ip, 0x1615);
  EXPECT_EQ(h.initial_cs, 0x1817);
  EXPECT_EQ(h.overlay, 0x1C1B);
  auto written = binary::write_mz_header(h);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), bytes);
}

TEST(mz_header, stated_size_counts_a_last_page_of_0_as_full) {
  struct size_case {
    std::uint16_t pages, last_page_bytes;
    std::uint32_t size;
  };
  for (auto c : {size_case{1, 0, 512}, size_case{1, 1, 1}, size_case{2, 511, 1023},
                 size_case{94, 205, 47821}, size_case{0, 0, 0}}) {
    binary::mz_header h;
    h.pages = c.pages;
    h.last_page_bytes = c.last_page_bytes;
    EXPECT_EQ(h.stated_size(), c.size) << c.pages << " pages, " << c.last_page_bytes;
  }
}

}  // namespace
