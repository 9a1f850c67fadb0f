// DOS console output through the BIOS teletype.
#include "platform/pc/dos_console.h"

namespace pc {

void console_output(bios_video& video, std::uint8_t character) { video.teletype(character); }

bool print_string(std::span<const std::uint8_t> memory, far_pointer text, bios_video& video) {
  std::uint32_t length = 0;
  while (length < 0x10000 && memory[text.at(length)] != '$') ++length;
  if (length == 0x10000) return false;
  for (std::uint32_t i = 0; i < length; ++i) console_output(video, memory[text.at(i)]);
  return true;
}

}  // namespace pc
