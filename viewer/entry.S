// Program entry, at 0x0100 of the segment that DOS gives us (CS = DS = ES = SS).
// The C++ code is 386 code with 32-bit addressing, so ESP must not carry stale high bits.
    .code16
    .section .entry_stub, "ax"
    .globl entry
entry:
    call viewer_start       // near call: pushes 0x0103
    int $0x20               // DOS terminate, reached when the viewer returns

    .section .text.viewer_start, "ax"
    .globl viewer_start
viewer_start:
    movzwl %sp, %esp
    calll main_loop
    retw                    // back to the int 20h at 0x0103
