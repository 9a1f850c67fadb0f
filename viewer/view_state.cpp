// Definitions of the view state, one image-map item each.
#include "viewer/view_state.h"

extern "C" {
[[gnu::section(".item.current_attribute")]] uint8_t current_attribute = 0x07;
[[gnu::section(".item.top_line")]] int16_t top_line = 0;
[[gnu::section(".item.column_offset")]] int16_t column_offset = 0;
[[gnu::section(".item.paint_row")]] uint16_t paint_row = 0;
}
