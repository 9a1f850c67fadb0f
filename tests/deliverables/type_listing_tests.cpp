// A deliverable listed as text at the DOS prompt (TYPE) shows its banner: the listing stops at the
// first 0x1A, which must be the one that ends the banner and no byte of the MZ header before it.
// The header's last-page byte count is the file size modulo 512, so a viewer or document that
// changes by a byte can move it onto 0x1A; the builder then warns, and this catches it for the
// files that ship.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binary/mz_header.h"

namespace deliverables_test {
namespace {

constexpr std::uint16_t load_offset = 0x0100;  // the image's first byte in the program segment
constexpr std::uint16_t banner_end = 0x023C;   // the 0x1A after the banner's last CR LF

class type_listing : public testing::TestWithParam<std::string> {};

TEST_P(type_listing, stops_at_the_end_of_the_banner) {
  std::ifstream in(std::filesystem::path(DELIVERABLES_BINARY_DIR) / GetParam(), std::ios::binary);
  ASSERT_TRUE(in) << GetParam();
  std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GE(file.size(), binary::mz_fields_size);
  binary::mz_header header = binary::read_mz_header(file);
  std::size_t expected = std::size_t(header.header_paragraphs) * 16 + (banner_end - load_offset);
  auto first = std::find(file.begin(), file.end(), std::uint8_t(0x1A));
  EXPECT_EQ(std::size_t(first - file.begin()), expected)
      << "last-page byte count " << header.last_page_bytes << " of " << file.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(deliverables, type_listing,
                         testing::Values("GUIDE.EXE", "COMPANIO.EXE", "AGREEMNT.EXE"),
                         [](const auto& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
}  // namespace deliverables_test
