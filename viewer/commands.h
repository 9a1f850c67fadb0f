// The viewer's commands, one handler per entry of command_table, and the re-entry points of the
// main loop at which a handler lets the loop go on. Handlers never return to a caller of their own.
#pragma once
#include <stdint.h>

// The loop runs the steps from the named point on: leading colour code, clear and page, status row,
// then the next key. quit leaves the loop instead.
enum class resume : uint8_t {
  leading_colour_code,  // apply_leading_colour_code, then the full redraw (start-up and Home)
  full_redraw,          // clear_and_title, paint_page, paint_status, read_command
  status_and_key,       // paint_status, read_command
  key_only,             // read_command
  quit,                 // Esc: the main loop then ends the program through int 20h
};

// Every handler takes one byte: for F1 to F10 their label character (0x30 to 0x39); the other
// handlers ignore it. The main loop calls them through command_table (dos::near_call).

extern "C" {
resume move_left(uint8_t);        // Left arrow
resume move_right(uint8_t);       // Right arrow
resume go_home(uint8_t);          // Home
resume go_end(uint8_t);           // End
resume quit(uint8_t);             // Esc
resume page_up(uint8_t);          // PgUp
resume page_down(uint8_t);        // PgDn
resume line_down(uint8_t);        // Down arrow
resume line_up(uint8_t);          // Up arrow
resume write_text_out(uint8_t);   // T
resume find_string(uint8_t);      // F
resume continue_search(uint8_t);  // C
resume jump_to_label(uint8_t);    // F1 to F10
}
