// The 64-byte MS-DOS executable header that makes DOS load the image as a one-segment program: at
// 0x0100 of the program segment prefix's segment, all segment registers equal, SP at 0xFFFE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "binary/mz_header.h"

namespace document {

using binary::mz_header;

inline constexpr std::size_t mz_header_size = 64;
inline constexpr std::uint16_t mz_header_paragraphs = mz_header_size / 16;
inline constexpr std::uint16_t segment_paragraphs = 4096;  // 64 KB from the load segment
inline constexpr std::uint8_t type_end_byte = 0x1A;        // TYPE stops listing here

// The fields every program file of ours holds, whatever its size.
inline constexpr mz_header fixed_mz_fields = {
    .header_paragraphs = mz_header_paragraphs,
    .maximum_extra = 0xFFFF,  // all free memory
    .initial_ss = 0xFFF0,     // load segment - 0x10: the prefix's segment
    .initial_sp = 0xFFFE,
    .initial_ip = 0x0100,
    .initial_cs = 0xFFF0,
    .relocation_table = 0x0040,
};

// 4096 - ceiling(image_size / 16): the image and the minimum extra cover the whole segment.
std::uint16_t minimum_extra_for(std::size_t image_size);

// The header for an image of this size (image_size <= 65280). When the minimum extra's low byte
// would be 0x1A, it asks for one paragraph more: the block then reaches 16 bytes past the
// segment, which costs nothing, and a TYPE listing of the file is not cut off inside the header.
mz_header make_mz_header(std::size_t image_size);

// The fields, then 36 zero bytes.
std::array<std::uint8_t, mz_header_size> encode_mz_header(const mz_header& header);

// True when every byte from 0x1C to 0x3F is zero.
bool reserved_bytes_zero(std::span<const std::uint8_t> header);

}  // namespace document
