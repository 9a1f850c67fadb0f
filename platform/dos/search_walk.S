// The walk of F, C and F1 to F10 over the lines, written out as the line painter is
// (view_line.S): in C++ its line indices and table reads each cost a size prefix or two. Only the
// low halves of registers are written, so the upper halves of EBX, ESI, EDI and EBP stay the
// caller's.
    .code16

// search_lines: AX the start byte in the top line, DX the label (0: the string). The walk: the
// top line from its byte AX and the lines after it up to the last text line, then lines 0 up to
// the top line again (up to the last text line when the top line lies beyond it), each from its
// first byte; the top line is left out at first when it ends before its byte AX. The lines follow
// one another in the text, so each part is one call of find_in (the C++ side: AX from, DX end,
// ECX the label; it keeps EBX, ESI, EDI and EBP), and only a find asks which line it lies in. The
// first find comes to row 1: top_line becomes its line, and column_offset 0 after a string, the
// position of the marker's tilde after a label. When nothing is found, the view stays.
//
// Lines are held as byte offsets into the line table (twice the index), SI the start line's and
// DI the last text line's; the table holds fewer than 16384 entries, so they stay positive words.
    .section .text.search_lines, "ax"
    .globl search_lines
search_lines:
    pushw %si
    pushw %di
    pushw %bx
    pushw %bp
    movw %dx, %bp               // the label, kept across find_in
    movw line_table_address, %bx
    movw entry_count, %di
    decw %di
    decw %di
    addw %di, %di               // DI: the last text line, entry_count - 2
    movw top_line, %si
    addw %si, %si               // SI: the start line, top_line
    cmpw %di, %si
    jg 4f                       // beyond the last line: the first part is empty
    // Past AX bytes of the start line when none of them is a CR or an LF (lodsb and loopne).
    pushw %si
    movw (%bx,%si), %si
    xchgw %ax, %cx
    jcxz 2f
1:
    lodsb
    cmpb $0x0D, %al
    je 3f
    cmpb $0x0A, %al
    loopne 1b
    jne 2f
3:
    xorw %si, %si               // the line ends first
2:
    xchgw %ax, %si
    popw %si
    testw %ax, %ax
    jnz 5f
    jmp 6f
4:
    movw %di, %si               // the start line becomes the last
6:
    movw 2(%bx,%si), %ax        // from the first byte of the line after the start line
5:
    movw 2(%bx,%di), %dx        // up to the end of the last text line
    movzwl %bp, %ecx            // find_in reads all of ECX; a caller's register
    callw find_in
    testw %ax, %ax
    jnz 7f
    movw (%bx), %ax             // from line 0 up to the end of the start line
    movw 2(%bx,%si), %dx
    movzwl %bp, %ecx
    callw find_in
    testw %ax, %ax
    jz 9f
    xorw %si, %si               // the find lies from line 0 on
7:
    cmpw 2(%bx,%si), %ax        // on to the line the find lies in
    jb 8f
    incw %si
    incw %si
    jmp 7b
8:
    subw (%bx,%si), %ax         // the find's place in its line
    shrw $1, %si
    movw %si, top_line
    testw %bp, %bp
    jnz 1f
    xorw %ax, %ax               // a string comes to column 0
1:
    movw %ax, column_offset
9:
    popw %bp
    popw %bx
    popw %di
    popw %si
    retw
