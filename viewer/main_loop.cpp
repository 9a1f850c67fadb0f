// Start-up, the main loop with its re-entry points, the reading of command keys, the dispatch of a
// key to its command, and Esc.
#include "platform/dos/bios.h"
#include "viewer/commands.h"
#include "viewer/document_image.h"
#include "viewer/painting.h"
#include "viewer/view_state.h"

extern "C" {
[[gnu::section(".item.key_table")]] extern const uint8_t key_table[12] = {
    0x4B, 0x4D, 0x47, 0x4F, 0x01, 0x49, 0x51, 0x50, 0x48, 0x14, 0x21, 0x2E};

// The handlers by command number, as near addresses in this segment (command_table.S).
extern const uint16_t command_table[13];
}

namespace {

constexpr uint8_t f1_scan = 0x3B;
constexpr uint8_t function_keys = 10;
constexpr uint8_t label_command = 12;
constexpr uint8_t lowest_label = '0';

// Waits for a key that selects a command. Answers the command number 0 to 11, or for F1 to F10 the
// label character ("1" to "9", F10 "0"), which stands for command 12 with that label: the two
// ranges never meet. Other keys are dropped.
uint8_t read_command() {
  for (;;) {
    uint8_t scan = bios::read_scan_code();
    for (uint8_t number = 0; number < sizeof key_table; ++number)
      if (key_table[number] == scan) return number;
    uint8_t key = uint8_t(scan - f1_scan);
    if (key < function_keys) return uint8_t(key == function_keys - 1 ? '0' : '1' + key);
  }
}

// The text's own first colour code, when it opens with one, sets current_attribute.
void apply_leading_colour_code() {
  if (text[0] == '~') parse_colour_code(text + 1);
}

}  // namespace

extern "C" {

resume quit(uint8_t) {
  bios::scroll(bios::scroll_request(bios::scroll_down_function, 0), 0x07, bios::position(24, 0),
               bios::position(24, 79));
  bios::set_cursor(bios::position(23, 0));
  return resume::quit;
}

// Called once by the entry stub; returns only through Esc.
void main_loop() {
  // Start-up is Home: top line 0, column 0, then the leading colour code and the full redraw.
  resume next = go_home(0);
  for (;;) {
    if (next == resume::leading_colour_code) apply_leading_colour_code();
    if (next <= resume::full_redraw) {
      clear_and_title();
      paint_page();
    }
    if (next <= resume::status_and_key) paint_status();
    if (next == resume::quit) return;
    uint8_t command = read_command();
    uint8_t number = command < lowest_label ? command : label_command;
    // Only handler 12 reads its argument, the label character.
    next = reinterpret_cast<command_handler>(uintptr_t(command_table[number]))(command);
  }
}
}
