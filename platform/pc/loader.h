// The MZ loader: checks a program file's header and places it in memory the way DOS does, after a
// program segment prefix (PSP), with the registers the header asks for.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc/memory_map.h"
#include "platform/pc/registers.h"

namespace pc {

struct mz_header {
  std::uint16_t last_page_bytes = 0;
  std::uint16_t pages = 0;
  std::uint16_t relocation_count = 0;
  std::uint16_t header_paragraphs = 0;
  std::uint16_t minimum_extra = 0;
  std::uint16_t maximum_extra = 0;
  std::uint16_t initial_ss = 0;
  std::uint16_t initial_sp = 0;
  std::uint16_t initial_ip = 0;
  std::uint16_t initial_cs = 0;
  std::uint16_t relocation_offset = 0;
};

// Reads and checks the header against the file. Throws load_error.
mz_header read_mz_header(std::span<const std::uint8_t> file);

// Loads the program into memory (1 MiB) with its PSP at psp_segment and answers the registers of
// its first instruction. Throws load_error, leaving memory untouched, when the file cannot run.
registers load_program(std::span<const std::uint8_t> file, std::span<std::uint8_t> memory,
                       std::uint16_t psp_segment = default_psp_segment);

}  // namespace pc
