// The byte scans of the search and of a line's start, as the 8086 string instructions do them: one
// instruction or four per byte where a C++ loop takes six or more. The program's one segment is in
// DS and ES, and DF is clear (DOS starts a program so and nothing here sets it), so the scans read
// forwards.
#pragma once
#include <stdint.h>

namespace scan {

// The first `value` among the count bytes from p (repne scasb). Answers the position after it, or
// nullptr when none of them is.
inline const uint8_t* find_byte(const uint8_t* p, uint16_t count, uint8_t value) {
  asm("jcxz 1f\n\t"
      "repne scasb\n\t"
      "je 2f\n"
      "1:\n\t"
      "xorw %%di, %%di\n"
      "2:"
      : "+D"(p), "+c"(count)
      : "a"(uint16_t(value))
      : "cc", "memory");
  return p;
}

// The first of the count bytes from p that equals the byte at `key` with bit 5 set in both: for a
// letter key that is its two cases, for any other byte perhaps one more, which the caller's full
// test then turns away. Answers the position after it, or nullptr when none of them does. The key
// is read from memory into AH by the asm itself, where the compiler would widen it to 32 bits.
inline const uint8_t* find_either_case(const uint8_t* p, uint16_t count, const uint8_t& key) {
  uint16_t ax;
  asm("movb %3, %%ah\n\t"
      "orb $0x20, %%ah\n\t"
      "jcxz 1f\n"
      "3:\n\t"
      "lodsb\n\t"
      "orb $0x20, %%al\n\t"
      "cmpb %%ah, %%al\n\t"
      "loopne 3b\n\t"
      "je 2f\n"
      "1:\n\t"
      "xorw %%si, %%si\n"
      "2:"
      : "+S"(p), "+c"(count), "=&a"(ax)
      : "m"(key)
      : "cc", "memory");
  return p;
}

// Passes over the count bytes from p when none of them is a CR or an LF (lodsb and loopne). Answers
// the position after them, or nullptr when a CR or an LF is among them.
inline const uint8_t* pass_bytes(const uint8_t* p, uint16_t count) {
  uint16_t ax;
  asm("jcxz 2f\n"
      "1:\n\t"
      "lodsb\n\t"
      "cmpb $0x0D, %%al\n\t"
      "je 3f\n\t"
      "cmpb $0x0A, %%al\n\t"
      "loopne 1b\n\t"
      "jne 2f\n"
      "3:\n\t"
      "xorw %%si, %%si\n"
      "2:"
      : "+S"(p), "+c"(count), "=a"(ax)
      :
      : "cc", "memory");
  return p;
}

}  // namespace scan
