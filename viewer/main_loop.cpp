// Start-up, the main loop with its re-entry points, the reading of command keys, the dispatch of a
// key to its command, and Esc.
#include "platform/dos/bios.h"
#include "platform/dos/dos.h"
#include "platform/dos/near_call.h"
#include "platform/dos/scan.h"
#include "viewer/commands.h"
#include "viewer/document_image.h"
#include "viewer/paint_line.h"
#include "viewer/painting.h"
#include "viewer/view_state.h"

extern "C" {
// The scan code of each command key, in command number order (commands.h).
[[gnu::section(".item.key_table")]] extern const uint8_t key_table[12] = {
    0x4B,  // Left
    0x4D,  // Right
    0x47,  // Home
    0x4F,  // End
    0x01,  // Esc
    0x49,  // PgUp
    0x51,  // PgDn
    0x50,  // Down
    0x48,  // Up
    0x14,  // T
    0x21,  // F
    0x2E,  // C
};

// The handlers by command number, as near addresses in this segment (command_table.S).
extern const uint16_t command_table[13];
}

namespace {

constexpr uint8_t f1_scan = 0x3B;
constexpr uint8_t function_keys = 10;
constexpr uint8_t label_command = 12;
constexpr uint8_t lowest_label = '0';
constexpr uint8_t plain_attribute = 0x07;  // light grey on black, as DOS leaves the screen
constexpr uint8_t status_row = 24;
constexpr uint8_t last_column = 79;

// Waits for a key that selects a command. Returns the command number 0 to 11, or for F1 to F10 the
// label character ("1" to "9", F10 "0"), which stands for command 12 with that label: the two
// ranges never meet. Other keys are dropped.
uint8_t read_command() {
  for (;;) {
    uint8_t code = bios::read_scan_code();
    uint8_t number = scan::position_in(key_table, sizeof key_table, code);
    if (number < sizeof key_table) return number;
    uint8_t key = uint8_t(code - f1_scan);
    if (key < function_keys) return uint8_t(key == function_keys - 1 ? '0' : '1' + key);
  }
}

// The text's own first colour code, when it opens with one, sets current_attribute.
void apply_leading_colour_code() {
  if (text[0] == '~') paint::read_colour_code(text + 1);
}

}  // namespace

extern "C" {

resume quit(uint8_t) {
  // The status row is blanked and the cursor left on the row above it, so that the DOS prompt
  // comes back below the last page.
  bios::scroll(bios::scroll_request(bios::scroll_down_function, 0), plain_attribute,
               bios::position(status_row, 0), bios::position(status_row, last_column));
  bios::set_cursor(bios::position(status_row - 1, 0));
  return resume::quit;
}

// Entered once from the entry stub; ends the program itself at Esc. Since it never returns, it
// need not keep its caller's registers.
[[noreturn]] void main_loop() {
  // Start-up is Home: top line 0, column 0, then the leading colour code and the full redraw.
  resume next = go_home(0);
  for (;;) {
    if (next == resume::leading_colour_code) apply_leading_colour_code();
    if (next <= resume::full_redraw) {
      clear_and_title();
      paint_page();
    }
    if (next <= resume::status_and_key) paint_status();
    if (next == resume::quit) dos::terminate();
    uint8_t command = read_command();
    uint8_t number = command < lowest_label ? command : label_command;
    // Only handler 12 reads its argument, the label character.
    next = dos::near_call<resume>(command_table, number, command);
  }
}
}
