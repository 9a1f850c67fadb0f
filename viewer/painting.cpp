// Screen painting: the title row, the status row with its fields, and the window scrolls; the
// window's rows themselves are painted in paint_line.S.
#include "viewer/painting.h"

#include "platform/dos/bios.h"
#include "viewer/document_image.h"
#include "viewer/fixed_text.h"
#include "viewer/paint_line.h"
#include "viewer/view_state.h"

extern "C" {
// The status row; paint_status writes the Row and Col digits into it.
[[gnu::section(".item.status_template")]] fixed_text<80> status_template =
    without_nul("[Esc]=Quit     [T]=Print     [PgUp]      [PgDn]     [Home]     Row=0000,Col=000 ");
}

namespace {

constexpr uint8_t status_row = 24;
// fill_field writes from a field's last digit back: "Row=0000" ends at 70, "Col=000" at 78.
constexpr uint8_t row_field_last_digit = 70;
constexpr uint8_t col_field_last_digit = 78;

}  // namespace

extern "C" {

// Not inlined: its two callers share it, where each copy would take 15 bytes.
[[gnu::noinline]] void clear_and_title() {
  paint::scroll_window(bios::scroll_request(bios::scroll_down_function, 0));
  paint::paint_frame_row(title_text, bios::position(0, 0));
}

void paint_status() {
  uint8_t* row = reinterpret_cast<uint8_t*>(status_template.bytes);
  paint::fill_field(&row[row_field_last_digit], uint16_t(top_line));
  paint::fill_field(&row[col_field_last_digit], column_offset);
  paint::paint_frame_row(status_template.bytes, bios::position(status_row, 0));
}

void scroll_window_up() { paint::scroll_window(bios::scroll_request(bios::scroll_up_function, 1)); }

void scroll_window_down() {
  paint::scroll_window(bios::scroll_request(bios::scroll_down_function, 1));
}
}
