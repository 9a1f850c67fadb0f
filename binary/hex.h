// Numbers in hex for messages and listings.
#pragma once

#include <cstdint>
#include <string>

namespace binary {

// value in exactly `digits` hex digits (more when it does not fit), upper case unless lower_case.
std::string hex_digits(std::uint32_t value, int digits, bool lower_case = false);

// "0x" and the upper-case digits: hex(0x1A, 2) is "0x1A".
std::string hex(std::uint32_t value, int digits = 4);

}  // namespace binary
