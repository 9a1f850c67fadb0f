// The register contracts of the BIOS and DOS services, and their scrambling.
//
// The BIOS rows follow the IBM PC BIOS's promise, the narrowest of the compatibles: video services
// keep BX, CX, DX and the segment registers and may destroy AX, SI, DI and BP (on some machines
// a scroll, or a teletype write that scrolls, does destroy BP); keyboard services change only AX
// and the flags. DOS keeps every register it does not answer in, but documents no status flag but
// the carry of the handle functions.
#include "platform/pc/register_contracts.h"

#include <array>

namespace pc {
namespace {

constexpr std::uint16_t video_keeps = part_bx | part_cx | part_dx;
constexpr std::uint16_t keyboard_keeps = part_bx | part_cx | part_dx | part_si | part_di | part_bp;
constexpr std::uint32_t carry = carry_flag;

constexpr std::array<register_contract, 20> contracts = {{
    {0x10, 0x02, "set cursor position", 0, video_keeps, 0},
    {0x10, 0x03, "read cursor position", part_cx | part_dx, part_bx, 0},
    {0x10, 0x06, "scroll window up", 0, video_keeps, 0},
    {0x10, 0x07, "scroll window down", 0, video_keeps, 0},
    {0x10, 0x08, "read character and attribute", part_ax, video_keeps, 0},
    {0x10, 0x09, "write character and attribute", 0, video_keeps, 0},
    {0x10, 0x0E, "teletype output", 0, video_keeps, 0},
    {0x10, 0x0F, "get video mode", part_ax | part_bh, part_bl | part_cx | part_dx, 0},
    {0x16, 0x00, "read key", part_ax, keyboard_keeps, 0},
    // AX holds the key only when one waits (ZF clear).
    {0x16, 0x01, "key waiting", part_ax, keyboard_keeps, zero_flag},
    {0x20, 0x00, "end program", 0, all_parts, 0},
    // AL: every DOS from 2.1 returns the character written, though the manuals say nothing.
    {0x21, 0x02, "character output", part_al, all_parts & ~part_al, 0},
    {0x21, 0x09, "print string", part_al, all_parts & ~part_al, 0},  // AL = "$"
    {0x21, 0x0A, "buffered line input", 0, all_parts, 0},
    {0x21, 0x30, "DOS version", part_ax | part_bx | part_cx, part_dx | part_si | part_di | part_bp,
     0},
    {0x21, 0x3C, "create file", part_ax, all_parts & ~part_ax, carry},
    {0x21, 0x3D, "open file", part_ax, all_parts & ~part_ax, carry},
    // AX: the error code, or destroyed.
    {0x21, 0x3E, "close file", part_ax, all_parts & ~part_ax, carry},
    {0x21, 0x3F, "read from handle", part_ax, all_parts & ~part_ax, carry},
    {0x21, 0x40, "write to handle", part_ax, all_parts & ~part_ax, carry},
}};

// Interrupts 10h, 16h, 20h and 21h, then all others.
constexpr std::size_t interrupt_index(std::uint8_t interrupt) {
  switch (interrupt) {
    case 0x10:
      return 0;
    case 0x16:
      return 1;
    case 0x20:
      return 2;
    case 0x21:
      return 3;
  }
  return 4;
}

// The row of each service by interrupt and AH, or -1: looked up at every call.
constexpr auto contract_rows = [] {
  std::array<std::array<std::int8_t, 256>, 5> rows{};
  for (auto& by_function : rows) by_function.fill(-1);
  for (std::size_t i = 0; i < contracts.size(); ++i) {
    std::int8_t& row = rows[interrupt_index(contracts[i].interrupt)][contracts[i].function];
    if (row < 0) row = std::int8_t(i);
  }
  return rows;
}();

// Byte i is FF when part bit i (AL, AH, BL, BH, CL, CH, DL, DH) is not kept: the bits of AX to DX
// that one random word may change, 16 to a register.
constexpr std::array<std::uint64_t, 256> byte_masks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned parts = 0; parts < 256; ++parts)
    for (unsigned i = 0; i < 8; ++i)
      if (!(parts & (1u << i))) masks[parts] |= std::uint64_t{0xFF} << (8 * i);
  return masks;
}();

// The same for SI, DI and BP (part bits 8 to 10, as index bits 0 to 2), 16 bits each, then the
// status flags, which are never kept.
constexpr std::array<std::uint64_t, 8> other_masks = [] {
  std::array<std::uint64_t, 8> masks{};
  for (unsigned parts = 0; parts < 8; ++parts) {
    masks[parts] = std::uint64_t{status_flags} << 48;
    for (unsigned i = 0; i < 3; ++i)
      if (!(parts & (1u << i))) masks[parts] |= std::uint64_t{0xFFFF} << (16 * i);
  }
  return masks;
}();

}  // namespace

std::span<const register_contract> register_contracts() { return contracts; }

const register_contract* contract_of(std::uint8_t interrupt, std::uint8_t function) {
  if (interrupt == 0x20) function = 0;
  int row = contract_rows[interrupt_index(interrupt)][function];
  if (row >= 0) return &contracts[std::size_t(row)];
  // 4Ch never returns to the caller.
  static constexpr register_contract end_with_code{0x21, 0x4C,      "end program with exit code",
                                                   0,    all_parts, 0};
  if (interrupt == 0x21 && function == 0x4C) return &end_with_code;
  return nullptr;
}

// splitmix64: small, seedable and well mixed, so every seed gives its own values.
std::uint64_t register_scrambler::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void register_scrambler::scramble(registers& r, const register_contract& contract) {
  // One random word for AX to DX (16 bits each) and one for SI, DI, BP and the flags, each taken
  // through the mask of what the contract leaves to change.
  std::uint64_t general = byte_masks[contract.keeps & 0xFF];
  std::uint64_t others = other_masks[contract.keeps >> 8 & 7];
  std::uint64_t bits = next() & general;
  auto mix = [](std::uint32_t& reg, std::uint64_t mask, std::uint64_t value) {
    reg = (reg & ~std::uint32_t(mask & 0xFFFF)) | std::uint32_t(value & 0xFFFF);
  };
  mix(r.eax, general, bits);
  mix(r.ebx, general >> 16, bits >> 16);
  mix(r.ecx, general >> 32, bits >> 32);
  mix(r.edx, general >> 48, bits >> 48);
  bits = next() & others;
  mix(r.esi, others, bits);
  mix(r.edi, others >> 16, bits >> 16);
  mix(r.ebp, others >> 32, bits >> 32);
  mix(r.eflags, others >> 48, bits >> 48);
}

}  // namespace pc
