# Opens LPT1, writes a form feed and then 60 KiB twice (more than a pipe holds), closes it, and
# starts again, for ever and whatever DOS answers: every round may start a printer command and wait
# for it to read and to end, so only bounds that hold inside a service stop it.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
1:      movw    $port, %dx
        movw    $0x3d01, %ax            # open for writing
        int     $0x21
        movw    %ax, %bx                # the handle, or an error code that writes nothing
        movw    $0x4000, %ax            # write CX bytes from DS:DX
        movw    $1, %cx
        movw    $byte, %dx
        int     $0x21
        movw    $0x4000, %ax            # 60 KiB of whatever the segment holds, twice
        movw    $0xf000, %cx
        xorw    %dx, %dx
        int     $0x21
        movw    $0x4000, %ax
        movw    $0xf000, %cx
        xorw    %dx, %dx
        int     $0x21
        movb    $0x3e, %ah              # close
        int     $0x21
        jmp     1b

        .section .rodata
port:   .asciz  "LPT1"
byte:   .byte   0x0c                    # a form feed
