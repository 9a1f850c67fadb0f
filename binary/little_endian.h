// 16-bit words as the PC stores them: low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace binary {

// The word at bytes[at], bytes[at + 1]; both must be inside bytes.
inline std::uint16_t read_word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

inline void write_word(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = std::uint8_t(value);
  bytes[at + 1] = std::uint8_t(value >> 8);
}

}  // namespace binary
