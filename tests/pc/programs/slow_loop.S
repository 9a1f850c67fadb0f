# Creates and closes the same file for ever: few instructions, each round a slow trip to the host.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movw    $name, %dx
again:
        movb    $0x3c, %ah
        xorw    %cx, %cx
        int     $0x21
        movw    %ax, %bx
        movb    $0x3e, %ah
        int     $0x21
        jmp     again
name:
        .asciz  "SLOW.TXT"
