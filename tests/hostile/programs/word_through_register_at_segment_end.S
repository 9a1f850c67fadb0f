# Reads a byte, then a word, through BX = FFFFh: the word's second byte lies past the end of DS.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movw    $0xFFFF, %bx
        movb    (%bx), %al
        movw    (%bx), %ax
        int     $0x20
