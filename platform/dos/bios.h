// The PC BIOS services the viewer uses, one inline wrapper each: video (int 10h) on page 0 and the
// keyboard (int 16h). Machine instructions live only here and in the rest of platform/dos.
// Operands are 16-bit on purpose: in real mode a 16-bit register load needs no size prefix.
//
// The video services keep BX, CX and DX (and the upper halves of the 32-bit registers, which a
// 16-bit BIOS never touches) but may change AX, SI, DI and BP. The wrappers keep SI, DI and BP
// themselves, through bios_video_call (video_call.S), so that the compiler need not save them in
// every function that paints; AX is an output of each. The painting runs (video_call.S) are
// called from the viewer's line painter (viewer/paint_line.S) only.
#pragma once
#include <stdint.h>

namespace bios {

// A screen position as int 10h takes it in DX: row in the high byte, column in the low byte.
constexpr uint16_t position(uint8_t row, uint8_t column) { return uint16_t(row << 8 | column); }

// int 10h, 02h: the next write or DOS output goes to `at` on page 0 (bios_video_call_page_0 sets
// BH).
inline void set_cursor(uint16_t at) {
  uint16_t ax = 0x0200;
  asm volatile("callw bios_video_call_page_0" : "+a"(ax) : "d"(at) : "memory");
}

// int 10h, 0Eh: teletype output on page 0, in each cell's present attribute and moving the cursor
// on, of each byte of a fixed NUL-ended text in order (teletype_string, video_call.S).
[[gnu::always_inline]] inline void teletype_string(const char* text) {
  uint16_t ignored;
  asm volatile("movw %1, %%ax\n\tcallw teletype_string" : "=a"(ignored) : "i"(text) : "memory");
}

// AX of a scroll: the function (0x06 up, 0x07 down) in AH, the number of rows in AL, 0 for all.
constexpr uint16_t scroll_request(uint8_t function, uint8_t lines) {
  return uint16_t(function << 8 | lines);
}

// int 10h, 06h or 07h: scrolls the window from `top_left` to `bottom_right` as `request` asks,
// filling the rows that come free with `attribute`; 0 lines blanks the whole window. The request
// is one word, so that a caller loads one constant.
inline void scroll(uint16_t request, uint8_t attribute, uint16_t top_left, uint16_t bottom_right) {
  asm volatile("callw bios_video_call"
               : "+a"(request)
               : "b"(uint16_t(attribute << 8)), "c"(top_left), "d"(bottom_right)
               : "memory");
}

inline constexpr uint8_t scroll_up_function = 0x06;
inline constexpr uint8_t scroll_down_function = 0x07;

// int 16h, 00h: waits for a key and returns its scan code (AH); the character code (AL) is dropped
// here, in the register, where a shift in C++ costs a 32-bit operation. AH is cleared in the asm,
// where the compiler would clear all of EAX.
inline uint8_t read_scan_code() {
  uint16_t key;
  asm volatile("xorb %%ah, %%ah\n\tint $0x16\n\tmovb %%ah, %%al" : "=a"(key) : : "cc", "memory");
  return uint8_t(key);
}

}  // namespace bios
