// DOS console output (int 21h 02h and 09h, and CON): every byte goes through the BIOS teletype.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc/bios_video.h"
#include "platform/pc/memory_access.h"

namespace pc {

// 02h and every echo: one byte to the screen.
void console_output(bios_video& video, std::uint8_t character);

// 09h: the text from `text` up to its "$", which is not shown. False, with nothing written, when no
// "$" ends it within its 64 KiB segment (DOS would run on through memory forever).
bool print_string(std::span<const std::uint8_t> memory, far_pointer text, bios_video& video);

}  // namespace pc
