# Divides by zero: the CPU raises its divide error, which nothing here handles.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        xorw    %ax, %ax
        xorw    %cx, %cx
        divw    %cx
        int     $0x20
