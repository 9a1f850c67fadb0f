// The MS-DOS services the viewer uses (int 21h and int 20h), one inline wrapper each. Addresses are
// offsets in the program's one segment, which DS already holds.
#pragma once
#include <stdint.h>

namespace dos {

// Every address these wrappers take is that of a fixed object, so the asm loads DX itself from an
// immediate ("i"): a 16-bit load of 3 bytes, where the compiler would load all of EDX (6 bytes).
// Always inline, since only an inlined call has its address as a constant.

// 09h: writes the text up to its "$" to standard output from the cursor. DOS returns with AL = "$".
[[gnu::always_inline]] inline void print_string(const void* text) {
  uint16_t ignored;
  asm volatile("movw %1, %%dx\n\tint $0x21"
               : "=a"(ignored)
               : "i"(text), "a"(uint16_t(0x0900))
               : "dx", "memory");
}

// 0Ah: buffered line input into a record of capacity, count and characters ended by CR.
[[gnu::always_inline]] inline void read_line(uint8_t* record) {
  asm volatile("movw %0, %%dx\n\tint $0x21"
               :
               : "i"(record), "a"(uint16_t(0x0A00))
               : "dx", "memory");
}

// The entry of a 0Ah record as the NUL-ended name that 3Ch and 3Dh take: its CR becomes a NUL. The
// count indexes through BX, where the compiler would index through a 32-bit register with a 4-byte
// displacement.
[[gnu::always_inline]] inline void end_entry_with_nul(uint8_t* record) {
  asm volatile("movb %c0+1, %%bl\n\tmovb $0, %%bh\n\tmovb %%bh, %c0+2(%%bx)"
               :
               : "i"(record)
               : "bx", "memory");
}

// 3Ch: creates (or cuts to 0) the NUL-ended name with attributes 0. False when DOS refused (carry
// set); otherwise the handle is stored.
[[gnu::always_inline]] inline bool create_file(const void* name, uint16_t& handle) {
  bool failed;
  asm volatile("movw %2, %%dx\n\tint $0x21"
               : "=a"(handle), "=@ccc"(failed)
               : "i"(name), "a"(uint16_t(0x3C00)), "c"(uint16_t(0))
               : "dx", "memory");
  return !failed;
}

// 3Dh: opens the NUL-ended name with the access mode in AL (2: read and write), at its start.
[[gnu::always_inline]] inline bool open_file(const void* name, uint8_t mode, uint16_t& handle) {
  bool failed;
  asm volatile("movw %2, %%dx\n\tint $0x21"
               : "=a"(handle), "=@ccc"(failed)
               : "i"(name), "a"(uint16_t(0x3D00 | mode))
               : "dx", "memory");
  return !failed;
}

// 40h: writes count bytes from data; a count of 0 ends the file at the present position. The result
// is not examined.
[[gnu::always_inline]] inline void write(uint16_t handle, const void* data, uint16_t count) {
  uint16_t ignored;
  asm volatile("movw %1, %%dx\n\tint $0x21"
               : "=a"(ignored)
               : "i"(data), "a"(uint16_t(0x4000)), "b"(handle), "c"(count)
               : "dx", "memory");
}

// 40h with a count of 0: ends the file at the present position. DX is loaded as for a write of
// `data`, which DOS does not read; CX is cleared in the asm, as in create_file.
[[gnu::always_inline]] inline void cut(uint16_t handle, const void* data) {
  uint16_t ignored;
  asm volatile("xorw %%cx, %%cx\n\tmovw %1, %%dx\n\tint $0x21"
               : "=a"(ignored)
               : "i"(data), "a"(uint16_t(0x4000)), "b"(handle)
               : "cx", "dx", "memory");
}

// 3Eh: closes the handle. The result is not examined.
inline void close(uint16_t handle) {
  uint16_t ignored;
  asm volatile("int $0x21" : "=a"(ignored) : "a"(uint16_t(0x3E00)), "b"(handle) : "memory");
}

// 20h: ends the program; never returns.
[[noreturn]] inline void terminate() {
  asm volatile("int $0x20");
  __builtin_unreachable();
}

}  // namespace dos
