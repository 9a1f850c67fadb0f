// The MZ loader.
#include "platform/pc/loader.h"

#include <algorithm>
#include <string>

#include "binary/little_endian.h"
#include "platform/pc/load_error.h"
#include "platform/pc/memory_access.h"

namespace pc {
namespace {

using binary::mz_fields_size;
using binary::read_word;

std::uint32_t paragraphs(std::uint32_t bytes) { return (bytes + 15) / 16; }

}  // namespace

binary::mz_header checked_mz_header(std::span<const std::uint8_t> file) {
  if (file.size() < 2 ||
      !((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M')))
    throw load_error("not an MS-DOS program: it does not start with \"MZ\"");
  if (file.size() < mz_fields_size)
    throw load_error("truncated: " + std::to_string(file.size()) +
                     " bytes, too short for an MZ header of " + std::to_string(mz_fields_size));
  binary::mz_header h = binary::read_mz_header(file);

  if (h.pages == 0) throw load_error("bad MZ header: the page count is 0");
  if (h.last_page_bytes >= 512)
    throw load_error("bad MZ header: " + std::to_string(h.last_page_bytes) +
                     " bytes in the last page, more than a 512-byte page holds");
  std::uint32_t stated = h.stated_size();
  // A longer file is fine (DOS loads what the header states and leaves the rest); a shorter one is
  // not.
  if (stated > file.size())
    throw load_error("truncated: the MZ header gives a size of " + std::to_string(stated) +
                     " bytes, the file has " + std::to_string(file.size()));
  std::uint32_t header_bytes = std::uint32_t(h.header_paragraphs) * 16;
  if (header_bytes < mz_fields_size)
    throw load_error("bad MZ header: a header of " + std::to_string(h.header_paragraphs) +
                     " paragraphs cannot hold its own fields");
  if (header_bytes > stated)
    throw load_error("bad MZ header: the header of " + std::to_string(header_bytes) +
                     " bytes is larger than the program of " + std::to_string(stated));
  if (h.relocations != 0) {
    std::uint32_t end = std::uint32_t(h.relocation_table) + 4u * h.relocations;
    if (h.relocation_table < mz_fields_size || end > header_bytes)
      throw load_error("bad MZ header: the relocation table (" + std::to_string(h.relocations) +
                       " entries at offset " + std::to_string(h.relocation_table) +
                       ") lies outside the header of " + std::to_string(header_bytes) + " bytes");
  }
  return h;
}

registers load_program(std::span<const std::uint8_t> file, std::span<std::uint8_t> memory,
                       std::uint16_t psp_segment) {
  binary::mz_header h = checked_mz_header(file);
  std::uint32_t header_bytes = std::uint32_t(h.header_paragraphs) * 16;
  std::uint32_t stated = h.stated_size();
  std::uint32_t load_size = stated - header_bytes;

  std::uint32_t free_paragraphs = memory_top / 16 - psp_segment;
  std::uint32_t needed = paragraphs(load_size) + h.minimum_extra + psp_size / 16;
  if (needed > free_paragraphs)  // DOS error 08h, insufficient memory
    throw load_error("not enough memory: needs " + std::to_string(needed * 16) + " bytes, " +
                     std::to_string(free_paragraphs * 16) + " free");
  std::uint32_t wanted = paragraphs(load_size) + h.maximum_extra + psp_size / 16;
  std::uint32_t given = std::min(wanted, free_paragraphs);

  std::uint16_t load_segment = std::uint16_t(psp_segment + psp_size / 16);
  std::uint32_t psp = std::uint32_t(psp_segment) * 16;
  std::fill(memory.begin() + psp, memory.begin() + psp + psp_size, 0);
  memory[psp + 0x00] = 0xCD;  // int 20h: a program's return to offset 0 ends it
  memory[psp + 0x01] = 0x20;
  std::uint16_t memory_end = std::uint16_t(psp_segment + given);
  memory[psp + 0x02] = std::uint8_t(memory_end);
  memory[psp + 0x03] = std::uint8_t(memory_end >> 8);
  memory[psp + 0x50] = 0xCD;  // the DOS function dispatcher: int 21h, retf
  memory[psp + 0x51] = 0x21;
  memory[psp + 0x52] = 0xCB;
  memory[psp + 0x80] = 0;  // empty command tail
  memory[psp + 0x81] = 0x0D;

  std::copy(file.begin() + header_bytes, file.begin() + stated, memory.begin() + psp + psp_size);
  for (std::uint16_t i = 0; i < h.relocations; ++i) {
    std::size_t entry = h.relocation_table + 4u * i;
    std::uint16_t offset = read_word(file, entry);
    std::uint16_t segment = std::uint16_t(read_word(file, entry + 2) + load_segment);
    std::uint32_t low = linear(segment, offset);
    std::uint32_t high = linear(segment, std::uint16_t(offset + 1));
    std::uint16_t value = std::uint16_t((memory[low] | memory[high] << 8) + load_segment);
    memory[low] = std::uint8_t(value);
    memory[high] = std::uint8_t(value >> 8);
  }

  registers r;
  r.cs = std::uint16_t(load_segment + h.initial_cs);  // 16-bit sums: FFF0h wraps onto the PSP
  r.ss = std::uint16_t(load_segment + h.initial_ss);
  r.eip = h.initial_ip;
  r.esp = h.initial_sp;
  r.ds = psp_segment;
  r.es = psp_segment;
  return r;
}

}  // namespace pc
