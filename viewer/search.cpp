// F, C and F1 to F10: the search record, the find prompt and the walk over the lines.
#include <stdint.h>

extern "C" {
[[gnu::section(".item.search_record"), gnu::used]] uint8_t search_record[66] = {64};
[[gnu::section(".item.find_prompt"), gnu::used]] const char find_prompt[81] =
    "\rEnter string:                                                                  ";
}
