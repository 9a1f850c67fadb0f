# Writes a byte through EBP at 12345h: past the end of SS, whose default EBP makes it.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movl    $0x12345, %ebp
        movb    %al, (%ebp)
        int     $0x20
