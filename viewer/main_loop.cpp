// Start-up, the main loop and the reading of command keys.
#include "platform/dos/bios.h"
#include "viewer/document_image.h"
#include "viewer/view_state.h"

extern "C" {
[[gnu::section(".item.key_table"), gnu::used]] const uint8_t key_table[12] = {
    0x4B, 0x4D, 0x47, 0x4F, 0x01, 0x49, 0x51, 0x50, 0x48, 0x14, 0x21, 0x2E};
[[gnu::section(".item.status_template"), gnu::used]] uint8_t status_template[80] = {
    '[', 'E', 's', 'c', ']', '=', 'Q', 'u', 'i', 't', ' ', ' ', ' ', ' ', ' ', '[', 'T', ']', '=', 'P',
    'r', 'i', 'n', 't', ' ', ' ', ' ', ' ', ' ', '[', 'P', 'g', 'U', 'p', ']', ' ', ' ', ' ', ' ', ' ',
    ' ', '[', 'P', 'g', 'D', 'n', ']', ' ', ' ', ' ', ' ', ' ', '[', 'H', 'o', 'm', 'e', ']', ' ', ' ',
    ' ', ' ', ' ', 'R', 'o', 'w', '=', '0', '0', '0', '0', ',', 'C', 'o', 'l', '=', '0', '0', '0', ' '};

void main_loop() {
  for (uint8_t i = 0; i < 80; ++i) {
    bios::set_cursor(0, i);
    bios::write_character(title_text[i], 0x0F);
  }
  for (uint8_t i = 0; i < 80; ++i) {
    bios::set_cursor(24, i);
    bios::write_character(status_template[i], 0x0F);
  }
  while ((bios::read_key() >> 8) != key_table[4]) {
  }
}
}
