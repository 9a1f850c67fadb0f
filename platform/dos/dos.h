// The MS-DOS services the viewer uses (int 21h), one inline wrapper each. Addresses are offsets in
// the program's one segment, which DS already holds.
#pragma once
#include <stdint.h>

namespace dos {

// 09h: writes the text up to its "$" to standard output from the cursor.
inline void print_string(const char* text) {
  asm volatile("int $0x21" : : "a"(0x0900), "d"(text) : "memory");
}

// 0Ah: buffered line input into a record of capacity, count and characters ended by CR.
inline void read_line(uint8_t* record) {
  asm volatile("int $0x21" : : "a"(0x0A00), "d"(record) : "memory");
}

// 3Ch: creates (or cuts to 0) the NUL-ended name with attributes 0. Returns the handle, or -1.
inline int16_t create_file(const char* name) {
  uint16_t result;
  bool failed;
  asm volatile("int $0x21" : "=a"(result), "=@ccc"(failed) : "a"(0x3C00), "c"(0), "d"(name) : "memory");
  return failed ? -1 : int16_t(result);
}

// 3Dh: opens the NUL-ended name with the access mode in AL. Returns the handle, or -1.
inline int16_t open_file(const char* name, uint8_t mode) {
  uint16_t result;
  bool failed;
  asm volatile("int $0x21" : "=a"(result), "=@ccc"(failed) : "a"(0x3D00 | mode), "d"(name) : "memory");
  return failed ? -1 : int16_t(result);
}

// 40h: writes count bytes; a count of 0 ends the file at the present position. Result not examined.
inline void write(int16_t handle, const void* data, uint16_t count) {
  uint16_t ignored;
  asm volatile("int $0x21" : "=a"(ignored) : "a"(0x4000), "b"(handle), "c"(count), "d"(data) : "memory");
}

// 3Eh: closes the handle. Result not examined.
inline void close(int16_t handle) {
  uint16_t ignored;
  asm volatile("int $0x21" : "=a"(ignored) : "a"(0x3E00), "b"(handle) : "memory");
}

}  // namespace dos
