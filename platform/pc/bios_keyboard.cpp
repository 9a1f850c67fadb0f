// The BIOS keyboard buffer.
#include "platform/pc/bios_keyboard.h"

namespace pc {

std::optional<std::uint16_t> bios_keyboard::take() {
  if (keys_.empty()) return std::nullopt;
  std::uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<std::uint16_t> bios_keyboard::peek() const {
  if (keys_.empty()) return std::nullopt;
  return keys_.front();
}

}  // namespace pc
