// Screen painting: the title row, the text window with its markup, the status row and the one-line
// scrolls. Everything goes through the BIOS video services; the screen is never read back.
#pragma once
#include <stdint.h>

extern "C" {
// Clears the text window (rows 1 to 23) in current_attribute and paints the title row in 0x0F.
void clear_and_title();
// Paints up to 23 lines from top_line on rows 1 to 23, stopping before the end entry
// (paint_line.S).
void paint_page();
// Paints row paint_row of the window as the page shows it: line top_line + paint_row - 1,
// column_offset raw bytes passed over, the markup read (paint_line.S).
void paint_view_line();
// Fills in the Row and Col fields and paints the status row; the cursor stays at row 24, column 79.
void paint_status();
// Rows 2 to 23 move up one row; row 23 comes free in current_attribute.
void scroll_window_up();
// Rows 1 to 22 move down one row; row 1 comes free in current_attribute.
void scroll_window_down();
}
