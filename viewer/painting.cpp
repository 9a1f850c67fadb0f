// Screen painting: the title row, the status row with its fields, and the window scrolls; the
// window's rows themselves are painted in platform/dos/view_line.S.
#include "viewer/painting.h"

#include "platform/dos/bios.h"
#include "platform/dos/view_line.h"
#include "viewer/document_image.h"
#include "viewer/fixed_text.h"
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

// Writes count + 1, the number a reader counts from 1, into the digits that end at `last` and
// follow the field's "=", units last. A value too large for the field shows as the field's largest
// number (9999, 999): a reader then sees that the place lies at least that far, rather than a
// smaller number that is wrong. The + 1 is done here, once, rather than at both calls.
void fill_field(uint8_t* last, uint16_t count) {
  uint16_t value = uint16_t(count + 1);
  uint8_t* digit = last;
  for (; *digit != '='; --digit) {
    *digit = uint8_t('0' + value % 10);
    value /= 10;
  }
  if (value != 0)
    while (++digit <= last) *digit = '9';
}

}  // namespace

extern "C" {

void clear_and_title() {
  dos::scroll_window(bios::scroll_request(bios::scroll_down_function, 0));
  dos::paint_frame_row(title_text, bios::position(0, 0));
}

void paint_status() {
  uint8_t* row = reinterpret_cast<uint8_t*>(status_template.bytes);
  fill_field(&row[row_field_last_digit], uint16_t(top_line));
  fill_field(&row[col_field_last_digit], column_offset);
  dos::paint_frame_row(status_template.bytes, bios::position(status_row, 0));
}

void scroll_window_up() { dos::scroll_window(bios::scroll_request(bios::scroll_up_function, 1)); }

void scroll_window_down() { dos::scroll_window(bios::scroll_request(bios::scroll_down_function, 1)); }
}
