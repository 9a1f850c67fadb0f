// Real-mode addressing helpers.
#include "platform/pc/memory_access.h"

#include <cstdio>

namespace pc {

std::string format_address(std::uint16_t segment, std::uint16_t offset) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

}  // namespace pc
