// The window and frame painting of paint_line.S that C++ calls with constants: the colour-code
// reader (for the text's leading code), the window scroll and the frame rows. Constants go into
// the registers as 16-bit values, where a C++ argument would be widened to 32 bits.
#pragma once
#include <stdint.h>

namespace paint {

// When p[0] and p[1] are hex digits, sets current_attribute from them; otherwise changes nothing.
[[gnu::always_inline]] inline void read_colour_code(const uint8_t* p) {
  asm volatile("movw %0, %%si\n\tcallw colour_code" : : "i"(p) : "ax", "si", "cc", "memory");
}

// Writes count + 1 in decimal into the digits of a status field that end at `last` (fill_field).
[[gnu::always_inline]] inline void fill_field(uint8_t* last, uint16_t count) {
  asm volatile("movw %1, %%cx\n\tcallw fill_field"
               : "+a"(count)
               : "i"(last)
               : "cx", "dx", "cc", "memory");
}

// Scrolls the text window as `request` asks (bios::scroll_request), filling in current_attribute.
inline void scroll_window(uint16_t request) {
  asm volatile("callw scroll_window" : "+a"(request) : : "cx", "dx", "memory");
}

// Paints the 80 bytes of `bytes` as they are in 0Fh on the row whose column 0 is `at`.
[[gnu::always_inline]] inline void paint_frame_row(const void* bytes, uint16_t at) {
  uint16_t ignored;
  asm volatile("movw %2, %%ax\n\tcallw paint_frame_row"
               : "=a"(ignored), "+d"(at)
               : "i"(bytes)
               : "cx", "memory");
}

}  // namespace paint
