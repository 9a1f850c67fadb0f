# Writes 0000h, 7000h and F000h into FLAGS and stores what PUSHF reads back at 0200h, 0202h and
# 0204h, as programs do to tell the processor models apart.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movw    $0x0200, %di
        movw    $0x0000, %ax
        call    readback
        movw    $0x7000, %ax
        call    readback
        movw    $0xF000, %ax
        call    readback
        int     $0x20
readback:
        pushw   %ax
        popf
        pushf
        popw    %ax
        movw    %ax, (%di)
        addw    $2, %di
        ret
