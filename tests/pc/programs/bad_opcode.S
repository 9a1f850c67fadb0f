# Stops the run with an opcode the 386 does not have (ud2).
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        nop
        ud2
