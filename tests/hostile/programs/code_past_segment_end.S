# Puts two NOPs at the very end of the code segment and jumps there: the instruction after them
# would start at offset 10000h.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movw    $0x9090, 0xFFFE
        jmp     *target
target: .word   0xFFFE
