// The colour-code reader of the line painter (view_line.S), for the text's leading code.
#pragma once
#include <stdint.h>

namespace dos {

// When p[0] and p[1] are hex digits, sets current_attribute from them; otherwise changes nothing.
inline void read_colour_code(const uint8_t* p) {
  asm volatile("callw colour_code" : "+S"(p) : : "ax", "cc", "memory");
}

}  // namespace dos
