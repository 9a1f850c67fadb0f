// Real-mode addressing over the 1 MiB of memory: segment:offset to a linear address, wrapping past
// 1 MiB as a PC with the A20 line off does, and offsets wrapping inside their 64 KiB segment.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/pc/memory_map.h"

namespace pc {

inline std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
  return ((std::uint32_t(segment) << 4) + offset) & (memory_size - 1);
}

// A byte at segment:offset + index, the offset wrapping at 64 KiB like the 16-bit registers do.
struct far_pointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  std::uint32_t at(std::uint32_t index) const {
    return linear(segment, std::uint16_t(offset + index));
  }
};

// Text as "ssss:oooo" for messages.
std::string format_address(std::uint16_t segment, std::uint16_t offset);

}  // namespace pc
