// Byte scans as the 8086 string instructions do them, one instruction a byte where a C++ loop takes
// several: the search entry's upper-casing and the key table. The program's one segment is in DS
// and ES, and DF is clear (DOS starts a program so and nothing here sets it), so the scans read
// forwards. The search walk has its own scans (viewer/search_walk.S).
#pragma once
#include <stdint.h>

namespace scan {

// Upper-cases a to z in place from p up to the first CR, as the walk's string scan wants it;
// no other byte changes. An always-inline wrapper: p is a fixed object, loaded by the asm itself.
[[gnu::always_inline]] inline void upper_case_to_cr(uint8_t* p) {
  uint16_t ax;
  asm volatile(
      "movw $%c[p], %%si\n"
      "1:\n\t"
      "movb (%%si), %%al\n\t"
      "cmpb $0x0D, %%al\n\t"
      "je 3f\n\t"
      "subb $0x61, %%al\n\t"
      "cmpb $26, %%al\n\t"
      "jae 2f\n\t"
      "subb $0x20, (%%si)\n"
      "2:\n\t"
      "incw %%si\n\t"
      "jmp 1b\n"
      "3:"
      : "=a"(ax)
      : [p] "i"(p)
      : "si", "cc", "memory");
}

// The position of `byte` among the `count` bytes of the fixed table at `table`, counted from 0, or
// count when it is none of them (repne scasb). Always inline: the asm loads the address itself.
[[gnu::always_inline]] inline uint8_t position_in(const uint8_t* table, uint8_t count,
                                                  uint8_t byte) {
  uint16_t cx;
  const uint8_t* di;
  asm("movw %[table], %%di\n\t"
      "movw %[count], %%cx\n\t"
      "repne scasb\n\t"
      "je 1f\n\t"
      "decw %%cx\n"  // none: as if found one place beyond the last
      "1:"
      : "=&c"(cx), "=&D"(di)
      : "a"(byte), [table] "i"(table), [count] "i"(count)
      : "cc", "memory");
  return uint8_t(count - 1 - cx);
}

}  // namespace scan
