// command_table: the 13 command handlers by command number (0 to 11 follow key_table, 12 is F1 to
// F10), as 16-bit near addresses. The program lives in one segment, so two bytes name a handler,
// where a C++ function pointer would take four.
    .section .rodata.command_table, "a"
    .globl command_table
command_table:
    .word move_left, move_right, go_home, go_end, quit, page_up, page_down
    .word line_down, line_up, write_text_out, find_string, continue_search, jump_to_label
