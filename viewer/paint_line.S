// One line of the text window with its markup, and the reading of a colour code: the painting
// around text_cells (video_call.S), written out because in C++ every pointer step and every kept
// register costs a size prefix. Only the low halves of registers are written, so the upper halves
// of EBX, ESI, EDI and EBP stay the caller's, as the compiler's convention asks. A lodsw that
// steps SI by two is a byte shorter than two incw (DF is clear, as video_call.S relies on too).
    .code16

// paint_view_line: row paint_row of the window, which shows line top_line + paint_row - 1,
// column_offset bytes into it, in up to 80 cells. The line's start and the start of the next are
// two entries of the line table; its body is what lies between, less the CR LF. When the CR comes
// within the bytes passed over (or the sum runs past the segment), nothing of the line shows.
//
// The markup: "~#" and the label character after it show nothing; a tilde and two hex digits set
// current_attribute; a tilde and one hex digit show the digit; "~~" shows one tilde and a tilde
// before any other byte shows as itself, either as the first cell of the run that follows. Runs go
// to text_cells, which keeps DI: the line's CR waits there.
    .section .text.paint_view_line, "ax"
    .globl paint_view_line
paint_view_line:
    pushw %si
    pushw %di
    pushw %bx
    pushw %bp
    movw top_line, %ax
    addw paint_row, %ax
    decw %ax
    addw %ax, %ax
    addw line_table_address, %ax
    xchgw %ax, %si
    lodsw                       // the line's start; SI on the next entry
    movw (%si), %di
    decw %di
    decw %di                    // DI = the line's CR
    addw column_offset, %ax
    jc .Lline_done
    cmpw %di, %ax
    ja .Lline_done
    xchgw %ax, %si
    movb paint_row, %dh         // the row; its word is below 256
    movb $0, %dl
    movb $0, %bh                // page 0; text_cells and colour_code keep BX
.Lnext_markup:
    cmpb $80, %dl
    je .Lline_done
    cmpw %di, %si
    jae .Lline_done
    cmpb $0x7E, (%si)
    jne .Lpaint_run
    incw %si                    // onto the byte after the tilde
    cmpb $0x23, (%si)
    jne .Lnot_a_label
    lodsw                       // past "#" and the label character, whatever it is
    jmp .Lnext_markup
.Lnot_a_label:
    callw colour_code
    jc .Lnext_markup            // a code read: from its end, or the digit as a byte of text
    cmpb $0x7E, (%si)
    je .Lpaint_run
    decw %si                    // back onto the tilde, which shows
.Lpaint_run:
    movb current_attribute, %bl
    movw %di, %cx
    callw text_cells
    jmp .Lnext_markup
.Lline_done:
    popw %bp
    popw %bx
    popw %di
    popw %si
    retw

// paint_page: lines from top_line on rows 1 to 23, paint_row counting the rows, up to the end
// entry (line entry_count - 1, which is no line). A line table in one segment holds fewer than
// 16384 entries, so top_line + 23 stays a positive word.
    .section .text.paint_page, "ax"
    .globl paint_page
paint_page:
    movw $1, paint_row
.Lnext_row:
    movw top_line, %ax
    addw paint_row, %ax
    cmpw entry_count, %ax
    jge .Lpage_done
    callw paint_view_line
    incw paint_row
    cmpw $23, paint_row
    jbe .Lnext_row
.Lpage_done:
    retw

// scroll_window: the text window (rows 1 to 23) scrolled as AX asks (int 10h 06h or 07h, a count
// in AL, 0 for all), the rows that come free in current_attribute. AX comes back as the BIOS leaves
// it; CX and DX are changed.
    .section .text.scroll_window, "ax"
    .globl scroll_window
scroll_window:
    pushw %bx
    movb current_attribute, %bh
    movb $0, %bl
    movw $0x0100, %cx           // row 1, column 0
    movw $0x174F, %dx           // row 23, column 79
    callw bios_video_call
    popw %bx
    retw

// paint_frame_row: the 80 bytes at AX as they are, no markup read, in 0Fh from DX (column 0 of
// the title or the status row) on: paint_cells with the registers it changes kept, but AX, CX and
// DX.
    .section .text.paint_frame_row, "ax"
    .globl paint_frame_row
paint_frame_row:
    pushw %si
    pushw %bx
    pushw %bp
    xchgw %ax, %si
    movw $0x0F, %bx
    movw $80, %ax
    callw paint_cells
    popw %bp
    popw %bx
    popw %si
    retw

// fill_field: AX + 1, the number a reader counts from 1, in decimal into the digits that end at
// CX and follow the field's "=", units last. A value too large for the field shows as the field's
// largest number (9999, 999): a reader then sees that the place lies at least that far, rather
// than a smaller number that is wrong. Changes AX, CX and DX.
    .section .text.fill_field, "ax"
    .globl fill_field
fill_field:
    pushw %di
    pushw %bx
    movw %cx, %di
    incw %ax
    movw $10, %bx
.Lnext_digit:
    cmpb $0x3D, (%di)           // "="
    je .Lfield_filled
    xorw %dx, %dx
    divw %bx
    orb $0x30, %dl
    movb %dl, (%di)
    decw %di
    jmp .Lnext_digit
.Lfield_filled:
    testw %ax, %ax
    je .Lfield_done
.Lnext_nine:
    incw %di
    cmpw %cx, %di
    ja .Lfield_done
    movb $0x39, (%di)           // "9"
    jmp .Lnext_nine
.Lfield_done:
    popw %bx
    popw %di
    retw

// colour_code: SI on the byte after a tilde. Two hex digits set current_attribute from them and
// SI moves past them; one leaves everything as it is; either comes back with CF set. No digit
// comes back with CF clear. Changes AX.
    .section .text.colour_code, "ax"
    .globl colour_code
colour_code:
    movb (%si), %al
    callw hex_digit
    jnc .Lnot_hex
    movb %al, %ah
    movb 1(%si), %al
    callw hex_digit
    jnc .Lsecond_not_hex
    shlb $4, %ah
    orb %ah, %al
    movb %al, current_attribute
    lodsw                       // SI past the two digits
.Lsecond_not_hex:
    stc
.Lnot_hex:
    retw

// hex_digit: when AL holds a hex digit (either case), its value in AL and CF set; otherwise CF
// clear. Setting bit 5 of the byte less "0" maps "A" to "F" onto "a" to "f" less "0" and no other
// byte onto them.
hex_digit:
    subb $0x30, %al
    cmpb $10, %al
    jb .Lnot_a_digit
    orb $0x20, %al
    subb $0x31, %al             // "a" to "f": 0 to 5
    cmpb $6, %al
    jae .Lnot_a_digit
    addb $10, %al
    stc
.Lnot_a_digit:
    retw
