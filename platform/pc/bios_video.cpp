// BIOS int 10h text-mode services over the cells at B800:0000.
#include "platform/pc/bios_video.h"

#include <algorithm>

#include "platform/pc/bios_data_area.h"
#include "platform/pc/memory_map.h"

namespace pc {
namespace {

constexpr std::uint8_t blank = 0x20;

}  // namespace

void bios_video::reset() {
  for (std::uint32_t i = 0; i < video_memory_size; i += 2) {
    memory_[screen_address + i] = blank;
    memory_[screen_address + i + 1] = 0x07;
  }
  memory_[bios_data::video_mode] = 0x03;
  memory_[bios_data::screen_columns] = screen_columns;
  memory_[bios_data::screen_columns + 1] = 0;
  memory_[bios_data::page_size] = 0x00;
  memory_[bios_data::page_size + 1] = 0x10;
  memory_[bios_data::page_start] = 0;
  memory_[bios_data::page_start + 1] = 0;
  for (std::uint32_t i = 0; i < 16; ++i) memory_[bios_data::cursor_positions + i] = 0;
  memory_[bios_data::cursor_shape] = 0x07;
  memory_[bios_data::cursor_shape + 1] = 0x06;
  memory_[bios_data::active_page] = 0;
  memory_[bios_data::crtc_port] = 0xD4;
  memory_[bios_data::crtc_port + 1] = 0x03;
  memory_[bios_data::screen_rows_less_one] = screen_rows - 1;
}

int bios_video::cursor_column(int page) const {
  return memory_[bios_data::cursor_positions + 2 * (page & 7)];
}

int bios_video::cursor_row(int page) const {
  return memory_[bios_data::cursor_positions + 2 * (page & 7) + 1];
}

void bios_video::set_cursor(int page, int row, int column) {
  memory_[bios_data::cursor_positions + 2 * (page & 7)] = std::uint8_t(column);
  memory_[bios_data::cursor_positions + 2 * (page & 7) + 1] = std::uint8_t(row);
}

std::uint32_t bios_video::cell_address(int page, int row, int column) const {
  std::uint32_t offset =
      (page & 7) * video_page_size + std::uint32_t(row * screen_columns + column) * 2;
  return screen_address + (offset & (video_memory_size - 1));
}

cell bios_video::read_cell(int page) const {
  std::uint32_t at = cell_address(page, cursor_row(page), cursor_column(page));
  return {memory_[at], memory_[at + 1]};
}

void bios_video::write_copies(int page, std::uint8_t character, std::uint8_t attribute,
                              std::uint16_t count) {
  std::uint32_t offset = (page & 7) * video_page_size +
                         std::uint32_t(cursor_row(page) * screen_columns + cursor_column(page)) * 2;
  // The BIOS writes on through memory; stop where video memory ends rather than wrap onto page 0.
  for (std::uint32_t i = 0; i < count && offset < video_memory_size; ++i, offset += 2) {
    memory_[screen_address + offset] = character;
    memory_[screen_address + offset + 1] = attribute;
  }
}

void bios_video::teletype(std::uint8_t character) {
  int row = cursor_row(0);
  int column = cursor_column(0);
  switch (character) {
    case 0x07:  // BEL: a beep, which a headless PC has no speaker for; the cursor stays
      return;
    case 0x08:  // BS: one column left, never onto the row above, nothing erased
      if (column > 0) --column;
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default:
      memory_[cell_address(0, row, column)] = character;
      ++column;
      break;
  }
  if (column >= screen_columns) {
    column = 0;
    ++row;
  }
  if (row >= screen_rows) {
    row = screen_rows - 1;
    std::uint8_t fill = memory_[cell_address(0, row, column) + 1];
    scroll_up({0, 0, screen_rows - 1, screen_columns - 1}, 1, fill);
  }
  set_cursor(0, row, column);
}

bool bios_video::clamp(window& w) const {
  w.bottom = std::min(w.bottom, screen_rows - 1);
  w.right = std::min(w.right, screen_columns - 1);
  return w.top <= w.bottom && w.left <= w.right;
}

void bios_video::blank_row(int row, int left, int right, std::uint8_t fill) {
  for (int column = left; column <= right; ++column) {
    std::uint32_t at = cell_address(0, row, column);
    memory_[at] = blank;
    memory_[at + 1] = fill;
  }
}

void bios_video::copy_row(int from, int to, int left, int right) {
  for (int column = left; column <= right; ++column) {
    std::uint32_t source = cell_address(0, from, column);
    std::uint32_t target = cell_address(0, to, column);
    memory_[target] = memory_[source];
    memory_[target + 1] = memory_[source + 1];
  }
}

void bios_video::scroll_up(window w, int lines, std::uint8_t fill) {
  if (!clamp(w)) return;
  int height = w.bottom - w.top + 1;
  if (lines == 0 || lines >= height) lines = height;
  for (int row = w.top; row + lines <= w.bottom; ++row) copy_row(row + lines, row, w.left, w.right);
  for (int row = w.bottom - lines + 1; row <= w.bottom; ++row)
    blank_row(row, w.left, w.right, fill);
}

void bios_video::scroll_down(window w, int lines, std::uint8_t fill) {
  if (!clamp(w)) return;
  int height = w.bottom - w.top + 1;
  if (lines == 0 || lines >= height) lines = height;
  for (int row = w.bottom; row - lines >= w.top; --row) copy_row(row - lines, row, w.left, w.right);
  for (int row = w.top; row < w.top + lines; ++row) blank_row(row, w.left, w.right, fill);
}

}  // namespace pc
