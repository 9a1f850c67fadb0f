# Reads the byte at FFFF:0010, linear 100000h, just past the top of the 1 MiB: no memory is there.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movw    $0xFFFF, %bx
        movw    %bx, %ds
        movb    0x10, %al
        int     $0x20
