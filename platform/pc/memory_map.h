// Where things are in the PC's 1 MiB of memory, drawn once:
//
//   00000  interrupt vectors (unused: every int is serviced on the host)
//   00400  BIOS data area (bios_data_area.h)
//   08000  PSP of the program (default_psp_segment:0000), 256 bytes, int 20h at its start
//   08100  the program's load image, then its stack and the rest of conventional memory
//   A0000  memory_top: conventional memory ends at 640 KiB; nothing runs above it
//   B8000  the colour text screen: eight pages of 80 x 25 cells (character, attribute)
//   C0000  adapter and BIOS ROMs, nothing mapped for the program
//  100000  memory_size
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::uint32_t memory_size = 0x100000;  // 1 MiB
inline constexpr std::uint32_t memory_top = 0xA0000;    // conventional memory ends at 640 KiB

// DOS's own code and data sit below this; the PSP of the program comes here, the load segment 10h
// paragraphs later. 0800h is where a DOS with a few drivers loaded typically starts its programs.
inline constexpr std::uint16_t default_psp_segment = 0x0800;
inline constexpr std::uint32_t psp_size = 0x100;

inline constexpr std::uint32_t screen_address = 0xB8000;    // 80 x 25 cells: character, attribute
inline constexpr std::uint32_t video_memory_size = 0x8000;  // eight pages of 4 KiB
inline constexpr std::uint32_t video_page_size = 0x1000;
inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

}  // namespace pc
