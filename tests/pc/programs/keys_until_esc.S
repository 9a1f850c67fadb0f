# Reads keys until Esc, then ends: a few instructions for each key.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        xorb    %ah, %ah
        int     $0x16
        cmpb    $0x1b, %al
        jne     entry
        int     $0x20
