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
