# Writes a byte at FFFF:FFFF, linear 10FFEFh, past the PC's 1 MiB. (A word there would cross the
# end of ES first, which is a fault of its own.)
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movw    $0xffff, %ax
        movw    %ax, %es
        movw    $0xffff, %di
        movb    %al, %es:(%di)
        movw    $0x4c00, %ax
        int     $0x21
