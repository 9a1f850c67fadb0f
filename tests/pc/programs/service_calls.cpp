// Runs the table of service calls that the test appended at image_end: each row names an interrupt
// and AX, BX, CX, DX; the registers and flags that come back are written over the row. A row with
// interrupt 0 ends the table.
#include <stdint.h>

struct service_call {
  uint16_t interrupt;
  uint16_t ax, bx, cx, dx;
  uint16_t flags;
};

extern "C" service_call image_end[];

#define CALL(n)                                                      \
  asm volatile("int $" #n "\n\tpushfw\n\tpopw %4"                    \
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=r"(flags) \
               :                                                     \
               : "memory")

extern "C" int program_main() {
  for (service_call* c = image_end; c->interrupt != 0; ++c) {
    uint16_t ax = c->ax, bx = c->bx, cx = c->cx, dx = c->dx, flags = 0;
    switch (c->interrupt) {
      case 0x10:
        CALL(0x10);
        break;
      case 0x13:
        CALL(0x13);
        break;
      case 0x16:
        CALL(0x16);
        break;
      case 0x20:
        CALL(0x20);
        break;
      case 0x21:
        CALL(0x21);
        break;
      case 0x2F:
        CALL(0x2F);
        break;
      default:
        return 0xEE;  // a row this program cannot make
    }
    c->ax = ax;
    c->bx = bx;
    c->cx = cx;
    c->dx = dx;
    c->flags = flags;
  }
  return 0;
}
