# Pushes 0FFFFh until the stack, coming down from 0FFFEh, runs over this code: the jump becomes
# FF FF, which is no instruction.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        pushw   $0xffff
        jmp     entry
