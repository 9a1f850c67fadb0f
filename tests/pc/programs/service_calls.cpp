// Runs the table of service calls that the test appended at image_end: each row names an interrupt
// and AX, BX, CX, DX, SI, DI, BP; the registers and flags that come back are written over the row.
// A row with interrupt 0 ends the table.
#include <stdint.h>

struct service_call {
  uint16_t interrupt;
  uint16_t ax, bx, cx, dx;
  uint16_t flags;
  uint16_t si, di, bp;
};

extern "C" service_call image_end[];

// BP and the flags travel through globals: every other register is taken, and BP may be the
// compiler's frame pointer, so it is saved around the call.
uint16_t bp_slot, flags_slot;

#define CALL(n)                                                               \
  asm volatile("pushw %%bp\n\tmovw %[bp], %%bp\n\tint $" #n                   \
               "\n\tpushfw\n\tpopw %[flags]\n\tmovw %%bp, %[bp]\n\tpopw %%bp" \
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si),            \
                 "+D"(di), [bp] "+m"(bp_slot), [flags] "=m"(flags_slot)       \
               :                                                              \
               : "memory")

extern "C" int program_main() {
  for (service_call* c = image_end; c->interrupt != 0; ++c) {
    uint16_t ax = c->ax, bx = c->bx, cx = c->cx, dx = c->dx, si = c->si, di = c->di;
    bp_slot = c->bp;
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
    c->flags = flags_slot;
    c->si = si;
    c->di = di;
    c->bp = bp_slot;
  }
  return 0;
}
