// Real-mode instructions read from their bytes, as much as the processor needs before it runs
// them: their length, whether the model the PC shows has them at all, and whether their memory
// operand can reach past the 64 KiB of its segment (a 32-bit address, a fixed offset at the
// segment's end, or a word or more through 16-bit registers), so that the offset is worth checking
// as the instruction runs.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/pc/cpu_model.h"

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

// Where an instruction's memory operands lie: up to two addresses (a string instruction's source
// and destination), each a sum of registers (numbered as in ModRM: EAX ECX EDX EBX ESP EBP ESI
// EDI) and a displacement, cut to the address size, in a segment; and the bytes each takes.
struct address_form {
  std::int8_t base = -1, index = -1;
  std::uint8_t scale = 0;
  bool index_byte = false;  // the index is AL alone (XLAT)
  std::uint32_t displacement = 0;
  std::uint32_t mask = 0xFFFF;
  segment_register segment = segment_register::ds;
};
struct operand_form {
  std::uint8_t count = 0;
  std::array<address_form, 2> addresses{};
  std::uint8_t width = 0;
};
operand_form operand_of(std::span<const std::uint8_t> bytes);
// The offset of an address with these general registers.
std::uint32_t offset_of(const address_form& a, const std::array<std::uint32_t, 8>& general);
// The general registers (bit n for register n, numbered as above) whose upper half the
// instruction may leave other than 0; all of them for an instruction not known well enough.
// 16-bit and 8-bit results keep the upper halves, and so do the stack instructions of real mode,
// which move SP alone.
std::uint8_t widened_registers(std::span<const std::uint8_t> bytes);
// The registers an operand form reads whose upper half must be 0 for its offsets to stay inside
// the segment, whatever their low halves; 0xFF when that is not enough.
std::uint8_t narrow_registers_keep_inside(const operand_form& form);

// Whether the instruction may change a flag other than the status flags (IF, DF, TF, IOPL, NT,
// AC): true also for bytes that end before the instruction does. Interrupts are not among them:
// the machine services every one.
bool sets_control_flags(std::span<const std::uint8_t> bytes);

// Whether the instruction pushes or pops: its stack access is at SS:SP, give or take a few words.
bool touches_stack(std::span<const std::uint8_t> bytes);

// The offset fault an instruction of this form raises with these general registers, if any.
struct offset_fault {
  bool stack = false;  // #SS where the segment is SS, #GP otherwise
  segment_register segment = segment_register::ds;
  std::uint32_t offset = 0;
  std::uint8_t bytes = 0;
};
bool offset_faults(const operand_form& form, const std::array<std::uint32_t, 8>& general,
                   offset_fault& fault);

const char* segment_name(segment_register s);

}  // namespace pc
