# Reads a byte 2 MiB up through a 32-bit address: no memory is there.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movl    $0x200000, %ebx
        movb    (%ebx), %al
        int     $0x20
