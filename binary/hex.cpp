// Hex digits, once.
#include "binary/hex.h"

#include <cstdio>

namespace binary {

std::string hex_digits(std::uint32_t value, int digits, bool lower_case) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, lower_case ? "%0*x" : "%0*X", digits, unsigned(value));
  return buffer;
}

std::string hex(std::uint32_t value, int digits) { return "0x" + hex_digits(value, digits); }

}  // namespace binary
