// Real-mode instructions read from their bytes, as much as the processor needs before it runs
// them: their length, whether the model the PC shows has them at all, and whether their memory
// operand can reach past the 64 KiB of its segment (a 32-bit address, or a fixed offset at the
// segment's end), so that the offset is worth checking as the instruction runs.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc/cpu_model.h"
#include "platform/pc/registers.h"

namespace pc {

enum class segment_register : std::uint8_t { es, cs, ss, ds, fs, gs };

struct instruction_info {
  std::uint8_t length = 0;  // 0 when the bytes end before the instruction does
  bool refused = false;     // an invalid opcode on this model
  bool check_offset = false;
  bool address32 = false;
};

// Reads the instruction at the start of bytes.
instruction_info read_instruction(std::span<const std::uint8_t> bytes, cpu_model model);

// The offset fault an instruction raises with these registers, if any: its memory operands'
// offsets, with the bytes they take, checked against the 64 KiB of their segments. Only for an
// instruction read_instruction said to check.
struct offset_fault {
  bool stack = false;  // #SS where the segment is SS, #GP otherwise
  segment_register segment = segment_register::ds;
  std::uint32_t offset = 0;
  std::uint8_t bytes = 0;
};
bool offset_faults(std::span<const std::uint8_t> bytes, const registers& r, offset_fault& fault);

const char* segment_name(segment_register s);

}  // namespace pc
