// The banner that TYPE shows when the program file is listed as text: seven CR LF lines and the
// 0x1A that ends the listing. The viewer never reads it; it must stay 312 bytes (the linker checks).
    .section .banner, "a"
    .ascii "FOLIANT Conversion utility. Vers 2.2\r\n"
    .ascii "A self-displaying document: this program carries\r\n"
    .ascii "its own text and shows it on the 80 x 25 screen.\r\n"
    .ascii "Keys: PgUp, PgDn, arrows, Home, End, F, C, T, Esc.\r\n"
    .ascii "It needs no other file to be shown.\r\n"
    .ascii "To view the contents of this file\r\n"
    .ascii "enter the name of the file from the DOS prompt.\r\n"
    .byte 0x1a
