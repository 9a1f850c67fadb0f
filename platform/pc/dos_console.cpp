// DOS console output through the BIOS teletype, with DOS's column and its TAB stops.
#include "platform/pc/dos_console.h"

namespace pc {
namespace {

constexpr std::uint8_t bs = 0x08;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t cr = 0x0D;

}  // namespace

void dos_console::output(std::uint8_t character) {
  if (character == tab) {
    do output(' ');
    while (column_ % 8 != 0);
    return;
  }
  video_->teletype(character);
  if (character == cr)
    column_ = 0;
  else if (character == bs)
    column_ -= column_ > 0;
  else if (character >= 0x20)
    ++column_;
}

bool print_string(std::span<const std::uint8_t> memory, far_pointer text, dos_console& console) {
  std::uint32_t length = 0;
  while (length < 0x10000 && memory[text.at(length)] != '$') ++length;
  if (length == 0x10000) return false;
  for (std::uint32_t i = 0; i < length; ++i) console.output(memory[text.at(i)]);
  return true;
}

}  // namespace pc
