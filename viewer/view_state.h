// The viewer's state, all static and alive for the whole run, at the places the image map gives.
#pragma once
#include <stdint.h>

// The image map packs its items without padding (find_prompt has an odd size), and x86 reads a
// word at any address: these words may lie at odd positions.
typedef int16_t packed_int16 __attribute__((aligned(1)));
typedef uint16_t packed_uint16 __attribute__((aligned(1)));

extern "C" {
extern packed_int16 top_line;           // line index shown on text row 1
extern packed_int16 column_offset;      // raw text bytes skipped at the start of every shown line
extern uint8_t current_attribute;  // attribute of painted text and of the window's fill
extern packed_uint16 paint_row;         // row argument of paint_view_line and paint_line
}
