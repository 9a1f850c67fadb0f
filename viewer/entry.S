// Program entry, at 0x0100 of the segment that DOS gives us (CS = DS = ES = SS).
    .code16
    .section .entry_stub, "ax"
    .globl entry
entry:
    call viewer_start       // near call: pushes 0x0103
    int $0x20               // DOS terminate, as the image map has it; main_loop ends with its own

// The C++ code is 386 code, so what runs before it must run on an 8086 and turn away anything
// older than a 386. FLAGS bits 12 to 15 tell them apart: asked to set bits 12 to 14, an 8086 reads
// back all four set, an 80286 in real mode none, a 386 just the three.
    .section .text.viewer_start, "ax"
    .globl viewer_start
viewer_start:
    pushf                   // the caller's flags, back before the C++ code runs
    movw $0x7000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    popf
    andb $0xF0, %ah
    cmpb $0x70, %ah
    jne not_a_386
    // 32-bit addressing from here on, so ESP must not carry stale high bits.
    movzwl %sp, %esp
    // main_loop never returns: Esc ends the program with its own int 20h. The stub's call leaves
    // its return address on the stack all the same.
    jmp main_loop
not_a_386:
    movw $not_a_386_message, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax       // exit code 1
    int $0x21

not_a_386_message:
    .ascii "This document needs an 80386 or later processor.\r\n$"
