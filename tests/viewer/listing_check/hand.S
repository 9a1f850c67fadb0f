// The hand-written part of a program for the listing check: the entry, and one routine that
// holds the instruction a case puts in place of @INSTRUCTION@.
    .code16
    .section .entry_stub, "ax"
    .globl entry
entry:
    callw begin
    int $0x20

    .section .text.hand_step, "ax"
    .globl hand_step
hand_step:
    pushw %si
    @INSTRUCTION@
    popw %si
    retw
