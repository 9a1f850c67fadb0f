// The viewer's state, all static and alive for the whole run, at the places the image map gives.
#pragma once
#include <stdint.h>

extern "C" {
extern int16_t top_line;           // line index shown on text row 1
extern int16_t column_offset;      // raw text bytes skipped at the start of every shown line
extern uint8_t current_attribute;  // attribute of painted text and of the window's fill
extern uint16_t paint_row;         // row argument of paint_view_line and paint_line
}
