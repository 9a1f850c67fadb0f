// The PC BIOS services the viewer uses, one inline wrapper each: video (int 10h) on page 0 and the
// keyboard (int 16h). This header and dos.h are the only places with machine instructions.
#pragma once
#include <stdint.h>

namespace bios {

// int 10h, 02h: the next write or DOS output goes to (row, column) of page 0.
inline void set_cursor(uint8_t row, uint8_t column) {
  asm volatile("int $0x10" : : "a"(0x0200), "b"(0), "d"(row << 8 | column) : "memory");
}

// int 10h, 09h: one copy of the character with the attribute at the cursor; the cursor stays.
inline void write_character(uint8_t character, uint8_t attribute) {
  asm volatile("int $0x10" : : "a"(0x0900 | character), "b"(attribute), "c"(1) : "memory");
}

// int 10h, 0Eh: teletype output on page 0 in the cell's present attribute; the cursor moves on.
inline void teletype(uint8_t character) {
  asm volatile("int $0x10" : : "a"(0x0E00 | character), "b"(0) : "memory");
}

// int 10h, 06h (up) and 07h (down): scroll the window by `lines` rows, filling with `attribute`.
// 0 lines blanks the whole window.
inline void scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                      uint8_t right) {
  asm volatile("int $0x10"
               :
               : "a"(0x0600 | lines), "b"(attribute << 8), "c"(top << 8 | left), "d"(bottom << 8 | right)
               : "memory");
}

inline void scroll_down(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                        uint8_t right) {
  asm volatile("int $0x10"
               :
               : "a"(0x0700 | lines), "b"(attribute << 8), "c"(top << 8 | left), "d"(bottom << 8 | right)
               : "memory");
}

// int 16h, 00h: waits for a key; scan code in the high byte, character in the low byte.
inline uint16_t read_key() {
  uint16_t key;
  asm volatile("int $0x16" : "=a"(key) : "a"(0) : "memory");
  return key;
}

}  // namespace bios
