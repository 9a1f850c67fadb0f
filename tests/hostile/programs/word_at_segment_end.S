# Reads a word at offset FFFFh: its second byte lies past the end of DS.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movb    0xFFFF, %al
        movw    0xFFFF, %ax
        int     $0x20
