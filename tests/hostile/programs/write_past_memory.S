# Writes a word at FFFF:FFFF, linear 10FFEFh, past the PC's 1 MiB.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movw    $0xffff, %ax
        movw    %ax, %es
        movw    $0xffff, %di
        movw    %ax, %es:(%di)
        movw    $0x4c00, %ax
        int     $0x21
