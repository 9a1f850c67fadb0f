// Definitions of the view state, one image-map item each.
#include "viewer/view_state.h"

extern "C" {
[[gnu::section(".item.current_attribute")]] uint8_t current_attribute = 0x07;
[[gnu::section(".item.top_line")]] packed_int16 top_line = 0;
[[gnu::section(".item.column_offset")]] packed_uint16 column_offset = 0;
[[gnu::section(".item.paint_row")]] packed_uint16 paint_row = 0;
}
