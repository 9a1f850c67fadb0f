// The PC BIOS services the viewer uses, one inline wrapper each: video (int 10h) on page 0 and the
// keyboard (int 16h). This header and dos.h are the only places with machine instructions.
// Operands are 16-bit on purpose: in real mode a 16-bit register load needs no size prefix.
//
// The video services keep BX, CX and DX (and the upper halves of the 32-bit registers, which a
// 16-bit BIOS never touches) but may change AX, SI, DI and BP. The wrappers keep SI, DI and BP
// themselves, through bios_video_call (video_call.S), so that the compiler need not save them in
// every function that paints; AX is an output of each. The painting runs keep DI and SI (which
// they answer in) and leave BP to the compiler.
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

// The cells of a row from `at` up to end_column, from the bytes at p, each shown as it is: int
// 10h 02h puts the cursor on the cell (page 0), then 09h writes one copy of the byte in
// `attribute` there. Answers the position after the last byte written and leaves `at` at
// end_column. The loop is paint_cells (video_call.S); it keeps DI but not BP.
inline const uint8_t* paint_cells(const uint8_t* p, uint16_t& at, uint8_t attribute,
                                  uint8_t end_column) {
  uint16_t ax = end_column;
  asm volatile("callw paint_cells"
               : "+S"(p), "+d"(at), "+a"(ax)
               : "b"(uint16_t(attribute))
               : "cx", "bp", "memory");
  return p;
}

// The same for a run of text from p, below `end` (the line's CR) and with `at` short of column
// 80: the byte at p whatever it is, then up to the next tilde, `end` or column 80, whichever comes
// first (text_cells, video_call.S). Answers the position where the run stopped.
inline const uint8_t* text_cells(const uint8_t* p, const uint8_t* end, uint16_t& at,
                                 uint8_t attribute) {
  asm volatile("callw text_cells"
               : "+S"(p), "+d"(at), "+c"(end)
               : "b"(uint16_t(attribute))
               : "ax", "bp", "memory");
  return p;
}

// int 10h, 0Eh: teletype output on page 0 in the cell's present attribute; the cursor moves on.
// Page 0 goes into BH as in set_cursor.
inline void teletype(uint8_t character) {
  uint16_t ax = character;  // the function number goes into AH in the asm: one byte, no 32-bit OR
  asm volatile("movb $0x0E, %%ah\n\tcallw bios_video_call_page_0" : "+a"(ax) : : "memory");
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
// here, in the register, where a shift in C++ costs a 32-bit operation.
inline uint8_t read_scan_code() {
  uint16_t key;
  asm volatile("int $0x16\n\tmovb %%ah, %%al" : "=a"(key) : "a"(uint16_t(0)) : "memory");
  return uint8_t(key);
}

}  // namespace bios
