# Reads a byte through a 32-bit offset of 10000h: one past the end of DS.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movl    $0x10000, %esi
        movb    (%esi), %al
        int     $0x20
