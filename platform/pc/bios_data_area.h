// The BIOS data area fields that the video services keep (linear addresses in segment 0040h).
#pragma once

#include <cstdint>

namespace pc::bios_data {

inline constexpr std::uint32_t video_mode = 0x449;            // byte: 03h, 80 x 25 colour text
inline constexpr std::uint32_t screen_columns = 0x44A;        // word: 80
inline constexpr std::uint32_t page_size = 0x44C;             // word: 4096 bytes a page
inline constexpr std::uint32_t page_start = 0x44E;            // word: offset of the active page
inline constexpr std::uint32_t cursor_positions = 0x450;      // 8 x (column byte, row byte)
inline constexpr std::uint32_t cursor_shape = 0x460;          // end line byte, start line byte
inline constexpr std::uint32_t active_page = 0x462;           // byte: 0
inline constexpr std::uint32_t crtc_port = 0x463;             // word: 3D4h, colour adapter
inline constexpr std::uint32_t screen_rows_less_one = 0x484;  // byte: 24

}  // namespace pc::bios_data
