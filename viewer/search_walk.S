// The walk of F, C and F1 to F10 over the lines, written out as the line painter is
// (paint_line.S): in C++ its line indices and table reads each cost a size prefix or two. Only the
// low halves of registers are written, so the upper halves of EBX, ESI, EDI and EBP stay the
// caller's.
    .code16

// search_lines: DX the start byte in the top line, AX the label (0: the string); search_from_column
// starts at the byte after column_offset, where F and F1 to F10 do. The walk: the top line from
// its byte DX and the lines after it up to the last text line, then lines 0 up to
// the top line again (up to the last text line when the top line lies beyond it), each from its
// first byte; the top line is left out at first when it ends before its byte DX. The lines follow
// one another in the text, so each part is one call of find_in (below), and only a find asks which
// line it lies in. The
// first find comes to row 1: top_line becomes its line, and column_offset 0 after a string, the
// position of the marker's tilde after a label. When nothing is found, the view stays.
//
// Lines are held as byte offsets into the line table (twice the index), SI the start line's and
// DI the last text line's; the table holds fewer than 16384 entries, so they stay positive words.
    .section .text.search_lines, "ax"
    .globl search_from_column
search_from_column:
    movw column_offset, %dx
    incw %dx
    .globl search_lines
search_lines:
    pushw %si
    pushw %di
    pushw %bx
    pushw %bp
    movw %ax, %bp               // the label, kept across find_in
    movw line_table_address, %bx
    movw entry_count, %di
    decw %di
    decw %di
    addw %di, %di               // DI: the last text line, entry_count - 2
    movw top_line, %si
    addw %si, %si               // SI: the start line, top_line
    cmpw %di, %si
    jg .Lstart_is_last          // beyond the last line: the first part is empty
    // Past DX bytes of the start line when none of them is a CR or an LF (lodsb and loopne).
    pushw %si
    movw (%bx,%si), %si
    movw %dx, %cx
    jcxz .Lstart_passed
.Lnext_start_byte:
    lodsb
    cmpb $0x0D, %al
    je .Lline_ends_first
    cmpb $0x0A, %al
    loopne .Lnext_start_byte
    jne .Lstart_passed
.Lline_ends_first:
    xorw %si, %si               // the line ends first
.Lstart_passed:
    xchgw %ax, %si
    popw %si
    testw %ax, %ax
    jnz .Lto_last_line
    jmp .Lfrom_next_line
.Lstart_is_last:
    movw %di, %si               // the start line becomes the last
.Lfrom_next_line:
    movw 2(%bx,%si), %ax        // from the first byte of the line after the start line
.Lto_last_line:
    movw 2(%bx,%di), %dx        // up to the end of the last text line
    callw find_in
    testw %ax, %ax
    jnz .Lfind_line
    movw (%bx), %ax             // from line 0 up to the end of the start line
    movw 2(%bx,%si), %dx
    callw find_in
    testw %ax, %ax
    jz .Lwalk_done
    xorw %si, %si               // the find lies from line 0 on
.Lfind_line:
    cmpw 2(%bx,%si), %ax        // on to the line the find lies in
    jb .Lfind_line_found
    incw %si
    incw %si
    jmp .Lfind_line
.Lfind_line_found:
    subw (%bx,%si), %ax         // the find's place in its line
    shrw $1, %si
    movw %si, top_line
    testw %bp, %bp
    jnz .Lstring_column
    xorw %ax, %ax               // a string comes to column 0
.Lstring_column:
    movw %ax, column_offset
.Lwalk_done:
    popw %bp
    popw %bx
    popw %di
    popw %si
    retw

// find_in: the first find from AX up to DX, for the label in BP: where the stored string
// (upper-cased when it was entered, ended by its CR) begins, case ignored for a to z, for label 0;
// the tilde of the label marker "~#L" of label L for the others. Answers in AX, 0 when there is
// none; keeps BX, SI, DI and BP, changes CX and DX. Neither scan watches for the ends of lines:
// the CR that ends every line is no byte of the string and neither "#", a label character nor a
// tilde, so one scan goes over as many lines as it is given. The program's one segment is in DS
// and ES, and DF is clear, so the string instructions read forwards.
    .section .text.find_in, "ax"
find_in:
    pushw %si
    pushw %di
    pushw %bx
    testw %bp, %bp
    jz .Lstring
// The label marker, read by the markup's own syntax: "~~" is an escaped tilde, and a tilde in the
// label character's place begins new markup. The scan goes from tilde to tilde (repne scasb);
// plain text between them is never looked at. The bytes of a marker are read past the end if need
// be: in a line that ends in CR LF no tilde lies that close to the end.
    movw %ax, %di
    movw %bp, %bx               // the label in BL
    movb $0x7E, %al
.Lnext_tilde:
    movw %dx, %cx
    subw %di, %cx
    jcxz .Llabel_none
    repne scasb
    jne .Llabel_none
.Lafter_tilde:
    incw %di                    // the byte after the tilde, "#" or not, is no tilde of its own
    cmpb $0x23, -1(%di)
    jne .Lnext_tilde
    incw %di
    movb -1(%di), %ah
    cmpb %bl, %ah
    je .Llabel_found
    cmpb %al, %ah               // a tilde in the label's place: new markup
    je .Lafter_tilde
    jmp .Lnext_tilde
.Llabel_none:
    xorw %di, %di
    jmp .Llabel_answer
.Llabel_found:
    subw $3, %di                // back to the marker's tilde
.Llabel_answer:
    xchgw %ax, %di
    jmp .Lfind_done
// The string: only a byte that equals the string's first with bit 5 set in both starts the full
// test, which reads on until a byte differs or the string's CR comes, and may read beyond the end
// (a CR in the text differs from every byte of the string, so it stops there); after a failed test
// the scan goes on just after that byte.
.Lstring:
    xchgw %ax, %si
    movw %dx, %cx
    subw %si, %cx
    movb search_record+2, %ah
    orb $0x20, %ah
.Lstring_scan:
    jcxz .Lstring_none
.Lfirst_byte:
    lodsb
    orb $0x20, %al
    cmpb %ah, %al
    loopne .Lfirst_byte
    jne .Lstring_none
    pushw %si                   // just after the first byte, where a failed test goes on
    decw %si
    movw $search_record+2, %di
.Lnext_byte:
    lodsb
    movb %al, %dl
    subb $0x61, %dl             // a to z fold to A to Z; no other byte changes
    cmpb $26, %dl
    jae .Lcompare
    subb $0x20, %al
.Lcompare:
    scasb
    jne .Lfailed_test
    cmpb $0x0D, (%di)
    jne .Lnext_byte
    popw %si
    decw %si                    // back to the match's first byte
    jmp .Lstring_answer
.Lfailed_test:
    popw %si
    jmp .Lstring_scan
.Lstring_none:
    xorw %si, %si
.Lstring_answer:
    xchgw %ax, %si
.Lfind_done:
    popw %bx
    popw %di
    popw %si
    retw
