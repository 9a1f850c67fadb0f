// The MZ loader: checks a program file's header and places it in memory the way DOS does, after a
// program segment prefix (PSP), with the registers the header asks for.
#pragma once

#include <cstdint>
#include <span>

#include "binary/mz_header.h"
#include "platform/pc/memory_map.h"
#include "platform/pc/registers.h"

namespace pc {

// Reads the header and checks it against the file as DOS would before loading it: the signature
// ("MZ" or "ZM"), the sizes and the relocation table. Throws load_error.
binary::mz_header checked_mz_header(std::span<const std::uint8_t> file);

// Loads the program into memory (1 MiB) with its PSP at psp_segment and returns the registers of
// its first instruction. Throws load_error, leaving memory untouched, when the file cannot run.
registers load_program(std::span<const std::uint8_t> file, std::span<std::uint8_t> memory,
                       std::uint16_t psp_segment = default_psp_segment);

}  // namespace pc
