// Screen painting: title row, text window, status row and the reading of colour codes.
#include "viewer/painting.h"

#include "platform/dos/bios.h"
#include "viewer/document_image.h"
#include "viewer/fixed_text.h"
#include "viewer/view_state.h"

extern "C" {
// The status row; paint_status writes the Row and Col digits into it.
[[gnu::section(".item.status_template")]] fixed_text<80> status_template =
    without_nul("[Esc]=Quit     [T]=Print     [PgUp]      [PgDn]     [Home]     Row=0000,Col=000 ");
}

namespace {

constexpr uint8_t frame_attribute = 0x0F;  // title row and status row
constexpr uint8_t columns = 80;
constexpr uint8_t last_text_row = 23;
constexpr uint8_t status_row = 24;
// fill_field writes from a field's last digit back: "Row=0000" ends at 70, "Col=000" at 78.
constexpr uint8_t row_field_last_digit = 70;
constexpr uint8_t col_field_last_digit = 78;
constexpr uint8_t tilde = 0x7E;
constexpr uint8_t number_sign = 0x23;
constexpr uint8_t not_hex = 0x10;

constexpr uint16_t window_top_left = bios::position(1, 0);
constexpr uint16_t window_bottom_right = bios::position(last_text_row, columns - 1);

// The value of a hex digit, or not_hex. Inline in its one user.
inline uint8_t hex_value(uint8_t b) {
  if (uint8_t(b - '0') < 10) return uint8_t(b - '0');
  b |= 0x20;  // A to F become a to f; no other byte becomes one of them
  if (uint8_t(b - 'a') < 6) return uint8_t(b - 'a' + 10);
  return not_hex;
}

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

// Paints up to 80 characters from p on row paint_row, applying the markup it reaches; `end` is the
// line's CR. Runs of plain bytes go to the BIOS in one loop; only a tilde comes back here.
// Internal, so that paint_view_line, its one caller, takes it in.
void paint_line(const uint8_t* p, const uint8_t* end) {
  uint16_t at = bios::position(uint8_t(paint_row), 0);  // the row, and the column in the low byte
  while (uint8_t(at) != columns && p < end) {
    if (*p == tilde) {
      uint8_t next = *++p;
      if (next == number_sign) {
        p += 2;  // the label character, whatever it is
        continue;
      }
      // Two digits set the attribute; one digit drops the tilde and shows the digit next.
      if (const uint8_t* after = parse_colour_code(p)) {
        p = after;
        continue;
      }
      // "~~" shows its second tilde; a tilde before any other byte shows as itself. Either is
      // the first cell of the run that follows.
      if (next != tilde) --p;
    }
    p = bios::text_cells(p, end, at, current_attribute);
  }
}

}  // namespace

extern "C" {

const uint8_t* parse_colour_code(const uint8_t* p) {
  // A loop over the two digits, so that the digit test is here once.
  uint8_t attribute = 0;
  for (uint8_t i = 0; i < 2; ++i) {
    uint8_t digit = hex_value(p[i]);
    if (digit == not_hex) return i == 0 ? nullptr : p;
    attribute = uint8_t(attribute << 4 | digit);
  }
  current_attribute = attribute;
  return p + 2;
}

// Row 0 and row 24 show 80 bytes as they are, no markup read. `at` is column 0 of the row; the
// column is its low byte. Outside the anonymous namespace, so that `at` comes in DX, where the
// int 10h takes it.
[[gnu::noinline]] void paint_frame_row(const uint8_t* bytes, uint16_t at) {
  bios::paint_cells(bytes, at, frame_attribute, columns);
}

// Outside the anonymous namespace, so that the request comes in AX, where the int 10h takes it.
[[gnu::noinline]] void scroll_window(uint16_t request) {
  bios::scroll(request, current_attribute, window_top_left, window_bottom_right);
}

void clear_and_title() {
  scroll_window(bios::scroll_request(bios::scroll_down_function, 0));
  paint_frame_row(title_text, bios::position(0, 0));
}

void paint_page() {
  // Row r shows line top_line + r - 1; the end entry, line entry_count - 1, is no line.
  for (paint_row = 1; paint_row <= last_text_row && top_line + paint_row < entry_count; ++paint_row)
    paint_view_line(top_line + paint_row - 1);
}

void paint_view_line(int line) {
  // The line's start and the start of the next, two entries of the line table: its body is what
  // lies between, less the CR LF. When the CR comes within the column_offset bytes passed over,
  // nothing of the line shows.
  const uint16_t* entry = reinterpret_cast<const uint16_t*>(line_table_address) + line;
  const uint8_t* start = reinterpret_cast<const uint8_t*>(entry[0]);
  const uint8_t* end = reinterpret_cast<const uint8_t*>(entry[1]) - 2;
  if (uint16_t(end - start) >= column_offset) paint_line(start + column_offset, end);
}

void paint_status() {
  uint8_t* row = reinterpret_cast<uint8_t*>(status_template.bytes);
  fill_field(&row[row_field_last_digit], uint16_t(top_line));
  fill_field(&row[col_field_last_digit], column_offset);
  paint_frame_row(row, bios::position(status_row, 0));
}

void scroll_window_up() { scroll_window(bios::scroll_request(bios::scroll_up_function, 1)); }

void scroll_window_down() { scroll_window(bios::scroll_request(bios::scroll_down_function, 1)); }
}
