// The document image as the viewer reads it, in place and never written: the title field, the
// three header words and the text. The builder fills them in; the linker script names their places.
#pragma once
#include <stdint.h>

extern "C" {
extern const uint8_t title_text[80];
extern const uint16_t text_length;
extern const int16_t entry_count;  // lines + 1; compared as signed
extern const uint16_t line_table_address;
extern const uint8_t text[];
}

// Start of line i: one read from the line table, never a scan for line ends. A call: the table
// read takes more bytes than the call, at each of its users. Line indices travel as int, a
// register's width, so that a caller's top_line + n needs no cut back to 16 bits.
extern "C" const uint8_t* line_start(int i);
