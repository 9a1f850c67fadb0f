// The BIOS video services of 80 x 25 colour text mode: cells in memory at B800:0000, the cursors of
// the eight pages in the BIOS data area at 0040:0050, page 0 active.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

struct cell {
  std::uint8_t character = 0;
  std::uint8_t attribute = 0;
};

struct window {
  int top = 0, left = 0, bottom = 0, right = 0;
};

class bios_video {
 public:
  explicit bios_video(std::span<std::uint8_t> memory) : memory_(memory) {}
  // The machine's memory after a load replaced it; the state lives in that memory.
  void attach(std::span<std::uint8_t> memory) { memory_ = memory; }

  // Mode 03h as the BIOS leaves it after a mode set: blank cells in attribute 07h, cursors at 0,0.
  void reset();

  int cursor_row(int page = 0) const;
  int cursor_column(int page = 0) const;
  void set_cursor(int page, int row, int column);  // 02h

  cell read_cell(int page) const;  // 08h: the cell at the page's cursor
  // 09h: count copies from the page's cursor on, row after row; the cursor stays.
  void write_copies(int page, std::uint8_t character, std::uint8_t attribute, std::uint16_t count);
  // 0Eh on the active page: BEL, BS, CR, LF handled, other bytes written keeping the cell's
  // attribute.
  void teletype(std::uint8_t character);
  // 06h and 07h on the active page; lines 0, or at least the window's height, blanks the window.
  void scroll_up(window w, int lines, std::uint8_t fill);
  void scroll_down(window w, int lines, std::uint8_t fill);

 private:
  std::uint32_t cell_address(int page, int row, int column) const;
  void blank_row(int row, int left, int right, std::uint8_t fill);
  void copy_row(int from, int to, int left, int right);
  bool clamp(window& w) const;

  std::span<std::uint8_t> memory_;
};

}  // namespace pc
