// The 64-byte MS-DOS executable header that makes DOS load the image as a one-segment program: at
// 0x0100 of the program segment prefix's segment, all segment registers equal, SP at 0xFFFE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace document {

inline constexpr std::size_t mz_header_size = 64;
inline constexpr std::uint16_t mz_header_paragraphs = mz_header_size / 16;
inline constexpr std::uint16_t segment_paragraphs = 4096;  // 64 KB from the load segment
inline constexpr std::uint8_t type_end_byte = 0x1A;        // TYPE stops listing here

struct mz_header {
  std::uint16_t signature = 0x5A4D;  // "MZ"
  std::uint16_t last_page_bytes = 0;
  std::uint16_t pages = 0;
  std::uint16_t relocations = 0;
  std::uint16_t header_paragraphs = mz_header_paragraphs;
  std::uint16_t minimum_extra = 0;
  std::uint16_t maximum_extra = 0xFFFF;  // all free memory
  std::uint16_t initial_ss = 0xFFF0;     // load segment - 0x10: the prefix's segment
  std::uint16_t initial_sp = 0xFFFE;
  std::uint16_t checksum = 0;
  std::uint16_t initial_ip = 0x0100;
  std::uint16_t initial_cs = 0xFFF0;
  std::uint16_t relocation_table = 0x0040;
  std::uint16_t overlay = 0;
  bool operator==(const mz_header&) const = default;
};

// 4096 - ceiling(image_size / 16): the image and the minimum extra cover the whole segment.
std::uint16_t minimum_extra_for(std::size_t image_size);

// The header for an image of this size (image_size <= 65280). When the minimum extra's low byte
// would be 0x1A, it asks for one paragraph more: the block then reaches 16 bytes past the
// segment, which costs nothing, and a TYPE listing of the file is not cut off inside the header.
mz_header make_mz_header(std::size_t image_size);

std::array<std::uint8_t, mz_header_size> encode_mz_header(const mz_header& header);
// The fields of the first 64 bytes (header.size() >= 64); the 36 reserved bytes are not kept.
mz_header decode_mz_header(std::span<const std::uint8_t> header);

// True when every byte from 0x1C to 0x3F is zero.
bool reserved_bytes_zero(std::span<const std::uint8_t> header);

}  // namespace document
