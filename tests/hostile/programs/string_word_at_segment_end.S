# Loads a word by lodsw from SI = FFFFh: its second byte lies past the end of DS.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movw    $0xFFFF, %si
        lodsw
        int     $0x20
