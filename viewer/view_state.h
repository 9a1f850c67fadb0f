// The viewer's state, all static and alive for the whole run, at the places the image map gives.
#pragma once
#include <stdint.h>

// The image map packs its items without padding (find_prompt has an odd size), and x86 reads a
// word at any address: these words may lie at odd positions.
typedef int16_t packed_int16 __attribute__((aligned(1)));
typedef uint16_t packed_uint16 __attribute__((aligned(1)));

extern "C" {
extern packed_int16 top_line;  // line index shown on text row 1
// Raw text bytes skipped at the start of every shown line. A count, so unsigned: a label jump sets
// it to a marker's byte position, which in a line longer than 32767 bytes would turn negative.
extern packed_uint16 column_offset;
extern uint8_t current_attribute;  // attribute of painted text and of the window's fill
extern packed_uint16 paint_row;    // the window row paint_view_line paints
}
