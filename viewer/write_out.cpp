// T: writing the document text to a file or a printer device.
#include <stdint.h>

#include "viewer/fixed_text.h"

extern "C" {
[[gnu::section(".item.write_prompt"), gnu::used]] const fixed_text<118> write_prompt = without_nul(
    "  If you want to write to a file enter the file name.\r\n"
    "  If you want to print the file enter LPT1 or LPT2\r\n\n"
    "  ENTER: $");
[[gnu::section(".item.file_name_record"), gnu::used]] uint8_t file_name_record[67] = {64};
}
