// A PC screen as the front end reads it from video memory, blank in grey on black to begin with,
// for tests that draw or print one.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/memory_map.h"

namespace terminal_test {

struct screen_cells {
  std::array<std::uint8_t, pc::screen_rows * pc::screen_columns * 2> bytes{};
  screen_cells() {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      bytes[i] = 0x20;
      bytes[i + 1] = 0x07;
    }
  }
  void put(int row, int column, std::uint8_t character, std::uint8_t attribute = 0x07) {
    bytes[(row * pc::screen_columns + column) * 2] = character;
    bytes[(row * pc::screen_columns + column) * 2 + 1] = attribute;
  }
};

}  // namespace terminal_test
