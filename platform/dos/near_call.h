// A near call through a table of 16-bit code addresses, as the viewer dispatches its commands.
#pragma once
#include <stdint.h>

namespace dos {

// Calls entry `number` of `table` (16-bit near addresses in this segment) with `argument` in AL,
// as a C++ function of one byte argument, and answers the byte it returns in AL. The entry is
// read through BX, the one register of the 16-bit address forms that the callee keeps (the C
// calling convention saves EBX): the compiler's own form takes a 32-bit index, an address-size
// and an operand-size prefix and a 4-byte displacement. The callee may change EAX, ECX, EDX and
// the flags.
template <typename result>
[[gnu::always_inline]] inline result near_call(const uint16_t* table, uint8_t number,
                                               uint8_t argument) {
  uint32_t eax = argument;  // the callee takes its byte argument widened to the whole register
  uint8_t bl = number;      // widened to BX inside the asm, where it takes two bytes
  asm volatile(
      "xorb %%bh, %%bh\n\t"
      "addw %%bx, %%bx\n\t"
      "callw *%c2(%%bx)"
      : "+a"(eax), "+b"(bl)
      : "i"(table)
      : "cx", "dx", "cc", "memory");
  return result(uint8_t(eax));
}

}  // namespace dos
