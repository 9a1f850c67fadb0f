// The PC BIOS services the viewer uses, one inline wrapper each: video (int 10h) on page 0 and the
// keyboard (int 16h). This header and dos.h are the only places with machine instructions.
// Operands are 16-bit on purpose: in real mode a 16-bit register load needs no size prefix.
#pragma once
#include <stdint.h>

namespace bios {

// A screen position as int 10h takes it in DX: row in the high byte, column in the low byte.
constexpr uint16_t position(uint8_t row, uint8_t column) { return uint16_t(row << 8 | column); }

// The video services keep BX, CX and DX and may change AX (as SI, DI and BP on the oldest BIOSes),
// so AX is an output of every int 10h below.

// int 10h, 02h: the next write or DOS output goes to `at` on page 0. Page 0 goes into BH through
// a 16-bit XOR in the asm (2 bytes), where the compiler would clear all of EBX (3 bytes).
inline void set_cursor(uint16_t at) {
  uint16_t ax = 0x0200;
  asm volatile("xorw %%bx, %%bx\n\tint $0x10"
               : "+a"(ax)
               : "d"(at)
               : "bx", "si", "di", "bp", "memory");
}

// int 10h, 02h then 09h: the cursor to `at` on page 0, then one copy of the character with the
// attribute there. One asm block, so the registers are loaded once for both calls; the character
// waits on the stack across the first call, which need not keep AX.
inline void write_character_at(uint16_t at, uint8_t character, uint8_t attribute) {
  uint16_t ax = character;
  asm volatile(
      "pushw %%ax\n\t"
      "movb $0x02, %%ah\n\t"
      "int $0x10\n\t"
      "popw %%ax\n\t"
      "movb $0x09, %%ah\n\t"
      "int $0x10"
      : "+a"(ax)
      : "b"(uint16_t(attribute)), "c"(uint16_t(1)), "d"(at)
      : "si", "di", "bp", "memory");
}

// int 10h, 0Eh: teletype output on page 0 in the cell's present attribute; the cursor moves on.
// Page 0 goes into BH as in set_cursor.
inline void teletype(uint8_t character) {
  uint16_t ax = character;  // the function number goes into AH in the asm: one byte, no 32-bit OR
  asm volatile("movb $0x0E, %%ah\n\txorw %%bx, %%bx\n\tint $0x10"
               : "+a"(ax)
               :
               : "bx", "si", "di", "bp", "memory");
}

// AX of a scroll: the function (0x06 up, 0x07 down) in AH, the number of rows in AL, 0 for all.
constexpr uint16_t scroll_request(uint8_t function, uint8_t lines) {
  return uint16_t(function << 8 | lines);
}

// int 10h, 06h or 07h: scrolls the window from `top_left` to `bottom_right` as `request` asks,
// filling the rows that come free with `attribute`; 0 lines blanks the whole window. The request
// is one word, so that a caller loads one constant.
inline void scroll(uint16_t request, uint8_t attribute, uint16_t top_left, uint16_t bottom_right) {
  asm volatile("int $0x10"
               : "+a"(request)
               : "b"(uint16_t(attribute << 8)), "c"(top_left), "d"(bottom_right)
               : "si", "di", "bp", "memory");
}

inline constexpr uint8_t scroll_up_function = 0x06;
inline constexpr uint8_t scroll_down_function = 0x07;

// int 16h, 00h: waits for a key and answers its scan code (AH); the character code (AL) is dropped
// here, in the register, where a shift in C++ costs a 32-bit operation.
inline uint8_t read_scan_code() {
  uint16_t key;
  asm volatile("int $0x16\n\tmovb %%ah, %%al" : "=a"(key) : "a"(uint16_t(0)) : "memory");
  return uint8_t(key);
}

}  // namespace bios
