# Sets and clears the direction and interrupt flags around video calls and stores what PUSHF reads
# after each call at 0200h, 0202h and on: a call must hand back the control flags as the program
# left them, whether the instruction that set them ran just before the call or several blocks
# before it.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        movw    $0x0200, %cx    # the place to store at: video calls keep CX, not DI
        call    cursor          # DF 0, IF 1, as the program starts
        std
        call    cursor          # DF 1, set in the call's own block
        call    cursor          # DF 1, set two calls before
        cld
        call    cursor          # DF 0
        cli
        call    cursor          # IF 0
        call    cursor          # IF 0, cleared a call before
        sti
        call    cursor          # IF 1
        pushw   $0x0602         # DF and IF through POPF
        popf
        call    cursor          # DF 1, IF 1
        call    cursor
        pushw   $0x0002
        popf
        call    cursor          # DF 0, IF 0
        call    cursor
        int     $0x20
cursor:
        movb    $0x02, %ah
        xorw    %bx, %bx
        xorw    %dx, %dx
        int     $0x10
        pushf
        popw    %ax
        movw    %cx, %si
        movw    %ax, (%si)
        addw    $2, %cx
        ret
