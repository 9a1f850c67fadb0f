// Real-mode addressing helpers.
#include "platform/pc/memory_access.h"

#include "binary/hex.h"

namespace pc {

std::string format_address(std::uint16_t segment, std::uint16_t offset) {
  return binary::hex_digits(segment, 4) + ':' + binary::hex_digits(offset, 4);
}

}  // namespace pc
