// The eight commands that move the view without searching: Left, Right, Home, End, PgUp, PgDn,
// Down and Up, and clamp_top, which keeps top_line within the document after End, PgUp and PgDn.
#include "viewer/commands.h"
#include "viewer/document_image.h"
#include "viewer/painting.h"
#include "viewer/view_state.h"

namespace {

constexpr uint16_t column_step = 20;
constexpr uint16_t widest_column_offset = 1020;
constexpr int16_t page_step = 22;
constexpr int16_t window_lines = 23;

// The top line that shows the last text line on row 23.
int16_t last_top_line() { return int16_t(entry_count - (window_lines + 1)); }

void clamp_top() {
  if (top_line < 0 || entry_count <= window_lines) {
    top_line = 0;
  } else if (top_line > last_top_line()) {
    top_line = last_top_line();
  }
}

}  // namespace

extern "C" {

resume move_left(uint8_t) {
  column_offset = column_offset < column_step ? 0 : uint16_t(column_offset - column_step);
  return resume::full_redraw;
}

resume move_right(uint8_t) {
  // Added at a register's width, so that a far offset left by a label jump cannot wrap round.
  unsigned column = column_offset + column_step;
  column_offset = uint16_t(column > widest_column_offset ? widest_column_offset : column);
  return resume::full_redraw;
}

resume go_home(uint8_t) {
  column_offset = 0;
  top_line = 0;
  return resume::leading_colour_code;
}

resume go_end(uint8_t) {
  column_offset = 0;
  top_line = last_top_line();
  clamp_top();
  return resume::full_redraw;
}

resume page_up(uint8_t) {
  if (top_line == 0) return resume::key_only;
  top_line = int16_t(top_line - page_step);
  clamp_top();
  return resume::full_redraw;
}

resume page_down(uint8_t) {
  top_line = int16_t(top_line + page_step);
  clamp_top();
  return resume::full_redraw;
}

resume line_down(uint8_t) {
  // A short document's last top line is negative: no line to come.
  if (top_line >= last_top_line()) return resume::status_and_key;
  ++top_line;
  scroll_window_up();
  paint_row = window_lines;
  paint_view_line();
  return resume::status_and_key;
}

resume line_up(uint8_t) {
  if (top_line == 0) return resume::key_only;
  --top_line;
  scroll_window_down();
  paint_row = 1;
  paint_view_line();
  return resume::status_and_key;
}
}
