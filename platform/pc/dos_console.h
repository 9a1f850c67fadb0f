// DOS console output (int 21h 02h and 09h, CON and the echo of line input): every byte goes
// through the BIOS teletype, and DOS keeps its own count of the column, from which a TAB becomes
// blanks up to the next multiple of 8.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc/bios_video.h"
#include "platform/pc/memory_access.h"

namespace pc {

class dos_console {
 public:
  explicit dos_console(bios_video& video) : video_(&video) {}

  // One byte to the screen. The column counts written characters and blanks, goes back one for a
  // BS and to 0 for a CR, and stays for other control bytes; it knows nothing of the cursor moves
  // a program makes through the BIOS, nor of the screen's width.
  void output(std::uint8_t character);
  std::uint8_t column() const { return column_; }
  void set_column(std::uint8_t column) { column_ = column; }
  void reset() { column_ = 0; }

 private:
  bios_video* video_;
  std::uint8_t column_ = 0;  // DOS keeps it in a byte
};

// 09h: the text from `text` up to its "$", which is not shown. False, with nothing written, when no
// "$" ends it within its 64 KiB segment (DOS would run on through memory forever).
bool print_string(std::span<const std::uint8_t> memory, far_pointer text, dos_console& console);

}  // namespace pc
