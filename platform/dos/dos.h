// The MS-DOS services the viewer uses (int 21h and int 20h), one inline wrapper each. Addresses are
// offsets in the program's one segment, which DS already holds.
#pragma once
#include <stdint.h>

namespace dos {

// The offset of an object in the one segment, as DX takes it.
inline uint16_t offset(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

// 09h: writes the text up to its "$" to standard output from the cursor. DOS returns with AL = "$".
inline void print_string(const void* text) {
  uint16_t ignored;
  asm volatile("int $0x21" : "=a"(ignored) : "a"(uint16_t(0x0900)), "d"(offset(text)) : "memory");
}

// 0Ah: buffered line input into a record of capacity, count and characters ended by CR.
inline void read_line(uint8_t* record) {
  asm volatile("int $0x21" : : "a"(uint16_t(0x0A00)), "d"(offset(record)) : "memory");
}

// 3Ch: creates (or cuts to 0) the NUL-ended name with attributes 0. False when DOS refused (carry
// set); otherwise the handle is stored.
inline bool create_file(const void* name, uint16_t& handle) {
  bool failed;
  asm volatile("int $0x21"
               : "=a"(handle), "=@ccc"(failed)
               : "a"(uint16_t(0x3C00)), "c"(uint16_t(0)), "d"(offset(name))
               : "memory");
  return !failed;
}

// 3Dh: opens the NUL-ended name with the access mode in AL (2: read and write), at its start.
inline bool open_file(const void* name, uint8_t mode, uint16_t& handle) {
  bool failed;
  asm volatile("int $0x21"
               : "=a"(handle), "=@ccc"(failed)
               : "a"(uint16_t(0x3D00 | mode)), "d"(offset(name))
               : "memory");
  return !failed;
}

// 40h: writes count bytes from data; a count of 0 ends the file at the present position. The result
// is not examined.
inline void write(uint16_t handle, const void* data, uint16_t count) {
  uint16_t ignored;
  asm volatile("int $0x21"
               : "=a"(ignored)
               : "a"(uint16_t(0x4000)), "b"(handle), "c"(count), "d"(offset(data))
               : "memory");
}

// 3Eh: closes the handle. The result is not examined.
inline void close(uint16_t handle) {
  uint16_t ignored;
  asm volatile("int $0x21" : "=a"(ignored) : "a"(uint16_t(0x3E00)), "b"(handle) : "memory");
}

}  // namespace dos
