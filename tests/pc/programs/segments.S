# Checks what the loader promised at the first instruction: CS = DS = ES = SS, SP = FFFEh and IP =
# 0100h. The exit code has a bit set for every promise broken, 0 when all hold.
        .code16
        .section .entry_stub, "ax"
        .globl entry
entry:
        xorb    %dl, %dl
        movw    %cs, %ax
        movw    %ds, %bx
        cmpw    %ax, %bx
        je      1f
        orb     $0x01, %dl
1:      movw    %es, %bx
        cmpw    %ax, %bx
        je      2f
        orb     $0x02, %dl
2:      movw    %ss, %bx
        cmpw    %ax, %bx
        je      3f
        orb     $0x04, %dl
3:      cmpw    $0xFFFE, %sp
        je      4f
        orb     $0x08, %dl
4:      call    5f
5:      popw    %bx
        cmpw    $0x0100 + (5b - entry), %bx
        je      6f
        orb     $0x10, %dl
6:      movb    %dl, %al
        movb    $0x4c, %ah
        int     $0x21
