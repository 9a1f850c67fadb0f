// F, C and F1 to F10: the search record, the find prompt, and the one walk over the lines that the
// string search and the label scan share.
#include "platform/dos/bios.h"
#include "platform/dos/dos.h"
#include "platform/dos/scan.h"
#include "viewer/commands.h"
#include "viewer/document_image.h"
#include "viewer/view_state.h"

extern "C" {
// The DOS line input record: capacity, count, then the characters and the CR; keeps the last entry
// typed at F.
constexpr uint8_t search_capacity = 64;
[[gnu::section(".item.search_record")]] uint8_t search_record[2 + search_capacity] = {
    search_capacity};
[[gnu::section(".item.find_prompt")]] extern const char find_prompt[81] =
    "\rEnter string:                                                                  ";
}

namespace {

constexpr uint8_t shortest_search = 2;
constexpr uint8_t status_row = 24;
constexpr uint8_t entry_column = 15;  // two blanks after the colon of "Enter string:"

uint8_t& search_count = search_record[1];
uint8_t* const search_string = search_record + 2;

// The label character that asks for the string test instead of a label marker.
constexpr uint8_t no_label = 0;

// A start byte beyond the end of every line: a text with its line ends lies below 64 KiB.
constexpr unsigned past_any_line = ~0u;  // 0xFFFF as the 16-bit count it becomes

}  // namespace

extern "C" {

// The first find between p and `end`: where the stored string (upper-cased when it was entered)
// begins, case ignored for a to z, for label no_label; the tilde of the label marker "~#L" of
// `label` for the others. Neither scan watches for the ends of lines: the CR that ends every line
// is no byte of the string and neither "#", a label character nor a tilde, so one scan goes over
// as many lines as it is given. One function for both parts of the walk; kept visible (used), so
// that the one-module build leaves it the external convention, which brings all three arguments
// in registers (its own for internal functions brings two).
[[gnu::noinline, gnu::used]] const uint8_t* find_in(const uint8_t* p, const uint8_t* end,
                                                    unsigned label) {
  return label == no_label ? scan::find_string(p, uint16_t(end - p), search_string)
                           : scan::find_label_marker(p, end, uint16_t(label));
}

// The walk: the top line from byte `start_byte` and the lines after it up to the last text line,
// then lines 0 up to the top line again (up to the last text line when the top line lies beyond
// it), each from its first byte; the top line is left out at first when it ends before
// start_byte. The lines follow one another in the text, so each part of the walk is one scan, and
// only a find asks which line it lies in. The first find comes to row 1: top_line becomes its
// line, and column_offset 0 after a string, the position of the marker's tilde after a label.
// When nothing is found, the view stays. Line indices, the start byte and the label are of a
// register's width, so that no sum needs a cut back to 16 bits and no call a widening; the lines
// lie in int16_t and the label in a byte all the same.
void search_lines(unsigned start_byte, unsigned label) {
  int last = entry_count - 2;
  int start = top_line;
  const uint8_t* from = nullptr;
  if (start > last)
    start = last;  // the first part is empty
  else
    from = scan::pass_bytes(line_start(start), uint16_t(start_byte));
  if (!from) from = line_start(start + 1);
  int line = start;
  const uint8_t* found = find_in(from, line_start(last + 1), label);
  if (!found) {
    line = 0;
    found = find_in(line_start(0), line_start(start + 1), label);
    if (!found) return;
  }
  while (line_start(line + 1) <= found) ++line;
  top_line = int16_t(line);
  column_offset = label == no_label ? 0 : uint16_t(found - line_start(line));
}

resume find_string(uint8_t) {
  // The cursor stands at row 24, column 79: the prompt's CR takes it back over the status row.
  // The empty asm hides what p points at, so that the loop walks the pointer (its reads then take
  // the 16-bit address form) rather than count 80 steps through a 32-bit index.
  const char* p = find_prompt;
  asm("" : "+S"(p));
  for (; *p; ++p) bios::teletype(uint8_t(*p));
  bios::set_cursor(bios::position(status_row, entry_column));
  dos::read_line(search_record);
  if (search_count < shortest_search) return resume::full_redraw;
  scan::upper_case_to_cr(search_string);  // the entry ends in its CR
  // F starts where F1 to F10 do, with the string test in place of a label.
  return jump_to_label(no_label);
}

// From the line after the top one. No line is as long as past_any_line, so the top line is left
// out at first and tested from its first byte at the end of the wrap pass; the line after it,
// where the wrap pass of a walk from there would end, it has tested from its first byte before.
resume continue_search(uint8_t) {
  if (search_count >= shortest_search) search_lines(past_any_line, no_label);
  return resume::full_redraw;
}

// From the byte after column_offset in top_line.
resume jump_to_label(uint8_t label) {
  search_lines(column_offset + 1u, label);
  return resume::full_redraw;
}
}
