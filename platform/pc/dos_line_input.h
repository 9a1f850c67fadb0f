// DOS buffered line input (int 21h 0Ah) with the DOS editing keys. An entry can wait for keys in
// the middle and go on later: the state of the entry lives here between the calls of the same int.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/bios_keyboard.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/dos_console.h"
#include "platform/pc/memory_access.h"

namespace pc {

class dos_line_input {
 public:
  enum class step {
    done,           // the record holds the entry and its CR
    needs_key,      // the buffer ran dry mid-entry; run() again once keys are there
    break_pressed,  // Ctrl-C or Ctrl-Break: echoed, buffer flushed; DOS now runs int 23h
  };

  bool active() const { return active_; }

  // Starts an entry into the record: byte 0 its capacity counting the CR, byte 1 and the stored
  // text a template when they end in CR and fit. The cursor column is where Esc lines up the new
  // line.
  void begin(std::span<const std::uint8_t> memory, far_pointer record, int start_column);
  step run(std::span<std::uint8_t> memory, bios_keyboard& keys, dos_console& console);

 private:
  enum class pending { none, copy_up_to, skip_up_to };

  bool store(std::uint8_t character, dos_console& console);
  void echo(std::uint8_t character, dos_console& console);
  void erase_one(dos_console& console);
  void start_over(std::uint8_t mark, dos_console& console);
  void finish(std::span<std::uint8_t> memory, dos_console& console);
  std::size_t find_in_template(std::uint8_t character) const;

  bool active_ = false;
  far_pointer record_;
  std::size_t capacity_ = 0;
  int start_column_ = 0;
  std::vector<std::uint8_t> template_;
  std::size_t template_position_ = 0;
  std::vector<std::uint8_t> typed_;
  std::vector<std::uint8_t> widths_;  // the columns each typed character's echo took
  bool insert_ = false;
  pending pending_ = pending::none;
};

}  // namespace pc
