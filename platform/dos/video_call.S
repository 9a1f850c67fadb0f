// int 10h for the wrappers in bios.h that are not on the painting path: the video services may
// change SI, DI and BP, which the C++ code keeps values in, so they are kept here once rather than
// at every call. AX comes back as the BIOS leaves it; BX, CX and DX the BIOS keeps.
    .code16
// The same for a service that takes page 0 in BH: BX is cleared for the call and kept for the
// caller, so that the caller's own BX need not be saved.
    .section .text.bios_video_call_page_0, "ax"
    .globl bios_video_call_page_0
bios_video_call_page_0:
    pushw %bx
    xorw %bx, %bx
    callw bios_video_call
    popw %bx
    retw

// Teletype output (int 10h 0Eh, page 0) of the NUL-ended bytes at AX, one call a byte. Keeps SI;
// AX comes back as the BIOS leaves it.
    .section .text.teletype_string, "ax"
    .globl teletype_string
teletype_string:
    pushw %si
    xchgw %ax, %si
1:
    lodsb
    testb %al, %al
    je 2f
    movb $0x0E, %ah
    callw bios_video_call_page_0
    jmp 1b
2:
    popw %si
    retw

    .section .text.bios_video_call, "ax"
    .globl bios_video_call
bios_video_call:
    pushw %si
    pushw %di
    pushw %bp
    int $0x10
    popw %bp
    popw %di
    popw %si
    retw

// The painting's inner loop: the cells from DX (row in DH, column in DL) up to column AL, from the
// bytes at SI, each as a cell is written: 02h puts the cursor on it (page 0 in BH), then 09h writes
// one copy of the byte in the attribute in BL. Answers SI after the last byte and DX at column AL;
// CX comes back as 1, AX and BP as the BIOS leaves them.
//
// Nothing of a cell goes to memory, where each store costs an emulator dearly. The BIOS may change
// SI and DI but keeps the segment registers, so the position in the text waits in GS and the
// caller's DI in FS, which nothing else uses; the byte is read after 02h, which may change AL. The
// end column is read through ESP (its upper half is clear since the start), as BP is not kept.
    .section .text.paint_cells, "ax"
    .globl paint_cells
paint_cells:
    movw %di, %fs
paint_run:
    cmpb %al, %dl
    je 2f
    pushw %ax
    movw $1, %cx
    movw %si, %gs
1:
    movb $0x02, %ah
    int $0x10
    movw %gs, %si
    lodsb
    movw %si, %gs
    movb $0x09, %ah
    int $0x10
    incw %dx
    cmpb (%esp), %dl
    jne 1b
    popw %ax
    movw %gs, %si
2:
    movw %fs, %di
    retw

// A run of text from SI, as paint_cells paints it: its first byte whatever it is, then up to the
// next tilde, the CR at CX or column 80, whichever comes first. The caller has read the markup;
// SI is below CX and DL below 80. The tilde is found by one string scan over the run (DF is clear:
// DOS starts a program so and nothing here sets it), so that the loop per cell tests nothing but
// the column. Answers as paint_cells does; SI stops on the tilde or the CR.
    .section .text.paint_cells, "ax"
    .globl text_cells
text_cells:
    movw %di, %fs
    leaw 1(%si), %di
    subw %di, %cx
    movb $79, %al
    subb %dl, %al
    cbw                         // AX = the columns left after the first
    cmpw %ax, %cx
    jbe 1f
    movw %ax, %cx               // the row ends before the line does
1:
    movb $0x7E, %al
    jcxz 2f
    repne scasb
    jne 2f
    decw %di                    // back onto the tilde
2:
    movw %di, %ax
    subw %si, %ax
    addb %dl, %al
    jmp paint_run
