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
uint8_t* const search_string = search_record + 2;  // the walk's string scan reads it there too

// The label character that asks for the string test instead of a label marker.
constexpr uint8_t no_label = 0;

// A start byte beyond the end of every line: a text with its line ends lies below 64 KiB.
constexpr unsigned past_any_line = ~0u;  // 0xFFFF as the 16-bit count it becomes

}  // namespace

extern "C" {

// The walk over the lines (search_walk.S), from byte start_byte of the top line: the
// first find of the string (label no_label) or of the label's marker comes to row 1. The label
// comes first, so that a handler passes its own argument on where it came in.
void search_lines(unsigned label, unsigned start_byte);
// The same from the byte after column_offset.
void search_from_column(unsigned label);

resume find_string(uint8_t) {
  // The cursor stands at row 24, column 79: the prompt's CR takes it back over the status row.
  bios::teletype_string(find_prompt);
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
  if (search_count >= shortest_search) search_lines(no_label, past_any_line);
  return resume::full_redraw;
}

// From the byte after column_offset in top_line.
resume jump_to_label(uint8_t label) {
  search_from_column(label);
  return resume::full_redraw;
}
}
