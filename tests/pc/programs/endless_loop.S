# Never stops and never waits for a key.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        jmp     entry
