# Fills all memory outside the program's own 64 KiB segment with F4h bytes (hlt): the interrupt
# vectors, the BIOS data area, DOS's area, conventional memory above the program, video memory and
# the ROM area up to the last byte of 1 MiB. Then, with the BIOS data area (cursor places, screen
# size) full of F4h, calls the video and keyboard services and ends with exit code 7.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        cld
        movw    $0xf4f4, %ax
        xorw    %bx, %bx                # 0000:0000 up to the PSP at 0800:0000
        movw    %bx, %es
        xorw    %di, %di
        movw    $0x4000, %cx
        rep stosw
        movw    $0x1800, %bx            # from just past the program's segment, 64 KiB at a time
1:      movw    %bx, %es
        xorw    %di, %di
        movw    $0x8000, %cx
        rep stosw
        addw    $0x1000, %bx
        cmpw    $0xf800, %bx
        jne     1b
        movw    %bx, %es                # F800:0000 to F800:7FFF ends at FFFFFh
        xorw    %di, %di
        movw    $0x4000, %cx
        rep stosw
        movw    $0x0e58, %ax            # teletype "X" at a cursor of row F4h, column F4h
        int     $0x10
        movw    $0x0958, %ax            # FFFFh copies of "X" from there
        movw    $0x0007, %bx
        movw    $0xffff, %cx
        int     $0x10
        movw    $0x0601, %ax            # scroll a window with its corners off the screen
        movw    $0x0707, %bx
        movw    $0x3030, %cx
        movw    $0xffff, %dx
        int     $0x10
        movb    $0x01, %ah              # is a key waiting?
        int     $0x16
        movw    $0x4c07, %ax
        int     $0x21
