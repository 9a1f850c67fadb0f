// What each BIOS and DOS service of the PC promises about the caller's registers: what it returns
// and what it keeps. Everything else is the service's to change, and the strict machine changes it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc/registers.h"

namespace pc {

// The parts of the general registers a service can keep or return, one bit each. The upper halves
// of the 32-bit registers are not among them: a 16-bit BIOS or DOS has no means to touch them, and
// one written in 32-bit code saves them, so they are kept by every service. Segment registers and
// SP are kept by every service too.
enum register_part : std::uint16_t {
  part_al = 1 << 0,
  part_ah = 1 << 1,
  part_bl = 1 << 2,
  part_bh = 1 << 3,
  part_cl = 1 << 4,
  part_ch = 1 << 5,
  part_dl = 1 << 6,
  part_dh = 1 << 7,
  part_si = 1 << 8,
  part_di = 1 << 9,
  part_bp = 1 << 10,
};

inline constexpr std::uint16_t part_ax = part_al | part_ah;
inline constexpr std::uint16_t part_bx = part_bl | part_bh;
inline constexpr std::uint16_t part_cx = part_cl | part_ch;
inline constexpr std::uint16_t part_dx = part_dl | part_dh;
inline constexpr std::uint16_t all_parts = 0x07FF;

// The status flags (CF, PF, AF, ZF, SF, OF). The control flags (TF, IF, DF) come back as the caller
// left them from every service.
inline constexpr std::uint32_t status_flags = 0x08D5;

struct register_contract {
  std::uint8_t interrupt = 0;
  std::uint8_t function = 0;  // AH; 0 for int 20h
  const char* service = "";
  std::uint16_t returns = 0;        // parts the service sets (some only in some outcomes)
  std::uint16_t keeps = 0;          // parts that come back as they went in
  std::uint32_t flags_defined = 0;  // status flags the service sets as its answer
};

// One row per service the PC answers.
std::span<const register_contract> register_contracts();
// The row of a service, or none; looked up at every call.
const register_contract* contract_of(std::uint8_t interrupt, std::uint8_t function);

// A seeded source of the values the strict machine leaves in what a service does not promise.
class register_scrambler {
 public:
  explicit register_scrambler(std::uint64_t seed = 1) : state_(seed) {}
  // Sets every part the contract does not keep, and every status flag, to scrambled values; the
  // service then writes its answer over them.
  void scramble(registers& r, const register_contract& contract);

 private:
  std::uint64_t next();
  std::uint64_t state_;
};

}  // namespace pc
