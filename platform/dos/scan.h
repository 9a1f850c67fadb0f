// The byte scans of the search, as the 8086 string instructions do them: one
// instruction or four per byte where a C++ loop takes six or more. The program's one segment is in
// DS and ES, and DF is clear (DOS starts a program so and nothing here sets it), so the scans read
// forwards.
#pragma once
#include <stdint.h>

namespace scan {

// The first place among the count bytes from p where `string` begins, case ignored for a to z: the
// string is upper-case already and ends in a CR, which no byte of it is. Only a byte that equals
// the string's first with bit 5 set in both starts the full test, which reads on until a byte
// differs or the string's CR comes, and may read beyond the count (a CR in the text differs from
// every byte of the string, so it stops there); after a failed test the scan goes on just after
// that byte. Answers the position of the match's first byte, or nullptr when none of them begins
// it.
// The string is a fixed object, whose address the asm loads itself (always inline for that).
[[gnu::always_inline]] inline const uint8_t* find_string(const uint8_t* p, uint16_t count,
                                                         const uint8_t* string) {
  uint16_t ax, dx;
  const uint8_t* di;
  // A 16-bit load of SI, so that the caller's save of ESI narrows (short_operands.cmake).
  uint16_t si = uint16_t(uintptr_t(p));
  asm("movb %c[string], %%ah\n\t"
      "orb $0x20, %%ah\n"
      "1:\n\t"
      "jcxz 5f\n"
      "2:\n\t"
      "lodsb\n\t"
      "orb $0x20, %%al\n\t"
      "cmpb %%ah, %%al\n\t"
      "loopne 2b\n\t"
      "jne 5f\n\t"
      "pushw %%si\n\t"  // just after the first byte, where a failed test goes on
      "decw %%si\n\t"
      "movw $%c[string], %%di\n"
      "3:\n\t"
      "lodsb\n\t"
      "movb %%al, %%dl\n\t"
      "subb $0x61, %%dl\n\t"  // a to z fold to A to Z; no other byte changes
      "cmpb $26, %%dl\n\t"
      "jae 4f\n\t"
      "subb $0x20, %%al\n"
      "4:\n\t"
      "scasb\n\t"
      "jne 6f\n\t"
      "cmpb $0x0D, (%%di)\n\t"
      "jne 3b\n\t"
      "popw %%si\n\t"
      "decw %%si\n\t"  // back to the match's first byte
      "jmp 7f\n"
      "6:\n\t"
      "popw %%si\n\t"
      "jmp 1b\n"
      "5:\n\t"
      "xorw %%si, %%si\n"
      "7:"
      : "+S"(si), "+c"(count), "=&a"(ax), "=&d"(dx), "=&D"(di)
      : [string] "i"(string)
      : "cc", "memory");
  return reinterpret_cast<const uint8_t*>(uintptr_t(si));
}

// Upper-cases a to z in place from p up to the first CR, as the string for find_string wants it;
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

// The first label marker "~#L" of `label` between p and `end`, read by the markup's own syntax:
// "~~" is an escaped tilde, and a tilde in the label character's place begins new markup. The scan
// goes from tilde to tilde (repne scasb); plain text between them is never looked at. The bytes of
// a marker are read past `end` if need be: in a line that ends in CR LF no tilde lies that close
// to the end, and the CR is neither "#", a label character nor a tilde. Answers the position of the
// marker's tilde, or nullptr when there is none.
inline const uint8_t* find_label_marker(const uint8_t* p, const uint8_t* end, uint16_t label) {
  // DI and BL are loaded as 16- and 8-bit registers, so that the caller's saves of EDI and EBX
  // narrow (short_operands.cmake); the label comes in CX, which the scan then counts in.
  uint16_t ax;
  uint16_t di = uint16_t(uintptr_t(p));
  uint16_t cx = label;
  asm("movb %%cl, %%bl\n\t"
      "movb $0x7E, %%al\n"
      "1:\n\t"
      "movw %w[end], %%cx\n\t"
      "subw %%di, %%cx\n\t"
      "jcxz 3f\n\t"
      "repne scasb\n\t"
      "jne 3f\n"
      "2:\n\t"
      "incw %%di\n\t"  // the byte after the tilde, "#" or not, is no tilde of its own
      "cmpb $0x23, -1(%%di)\n\t"
      "jne 1b\n\t"
      "incw %%di\n\t"
      "movb -1(%%di), %%ah\n\t"
      "cmpb %%bl, %%ah\n\t"
      "je 5f\n\t"
      "cmpb %%al, %%ah\n\t"  // a tilde in the label's place: new markup
      "je 2b\n\t"
      "jmp 1b\n"
      "3:\n\t"
      "xorw %%di, %%di\n\t"
      "jmp 4f\n"
      "5:\n\t"
      "subw $3, %%di\n"  // back to the marker's tilde
      "4:"
      : "+D"(di), "=&a"(ax), "+c"(cx)
      : [end] "r"(end)
      : "bx", "cc", "memory");
  return reinterpret_cast<const uint8_t*>(uintptr_t(di));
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
