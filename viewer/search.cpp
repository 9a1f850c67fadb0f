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
constexpr unsigned past_any_line = 0xFFFF;

// The test of one line from p up to its CR: the stored string (upper-cased when it was entered,
// case ignored for a to z) for F and C, the label marker "~#L" of `label` for F1 to F10. Returns
// the position just after what it found, or nullptr.
const uint8_t* test_line(const uint8_t* p, int line, uint8_t label) {
  const uint8_t* end = line_start(line + 1);
  return label == no_label ? scan::find_string(p, uint16_t(end - p), search_string)
                           : scan::find_label_marker(p, end, label);
}

}  // namespace

extern "C" {

// The walk: the top line from byte `start_byte`, the lines after it up to the last text line, then
// lines 0 up to the top line again (up to the last text line when the top line lies beyond it),
// each from its first byte. That is last + 2 tests, the first one skipped when the top line ends
// before start_byte. The first line that test_line accepts comes to row 1: top_line becomes its
// index, and column_offset 0 after a string, the position of the marker's tilde after a label.
// When no line holds what the test looks for, the view stays. Line indices and the start byte are
// of a register's width, so that no sum needs a cut back to 16 bits; the lines lie in int16_t all
// the same.
void search_lines(unsigned start_byte, uint8_t label) {
  int last = entry_count - 2;
  int line = top_line;
  const uint8_t* from =
      line <= last ? scan::pass_bytes(line_start(line), uint16_t(start_byte)) : nullptr;
  for (int16_t tests = int16_t(last + 2); tests != 0; --tests) {
    if (from) {
      if (const uint8_t* found = test_line(from, line, label)) {
        top_line = int16_t(line);
        column_offset = label == no_label ? 0 : uint16_t(found - 3 - line_start(line));
        return;
      }
    }
    line = line >= last ? 0 : line + 1;
    from = line_start(line);
  }
}

resume find_string(uint8_t) {
  // The cursor stands at row 24, column 79: the prompt's CR takes it back over the status row.
  for (const char* p = find_prompt; *p; ++p) bios::teletype(uint8_t(*p));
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
