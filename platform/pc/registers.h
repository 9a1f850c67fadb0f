// The 386 registers as the services see them: read from the CPU at an interrupt, changed by the
// service, written back before the program goes on.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::uint32_t carry_flag = 0x0001;
inline constexpr std::uint32_t zero_flag = 0x0040;

struct registers {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
  std::uint32_t eip = 0;
  std::uint32_t eflags = 0x0202;  // interrupts enabled, reserved bit 1
  std::uint16_t cs = 0, ds = 0, es = 0, ss = 0;

  std::uint16_t ax() const { return std::uint16_t(eax); }
  std::uint16_t bx() const { return std::uint16_t(ebx); }
  std::uint16_t cx() const { return std::uint16_t(ecx); }
  std::uint16_t dx() const { return std::uint16_t(edx); }
  std::uint16_t ip() const { return std::uint16_t(eip); }
  std::uint16_t sp() const { return std::uint16_t(esp); }
  std::uint8_t ah() const { return std::uint8_t(eax >> 8); }
  std::uint8_t al() const { return std::uint8_t(eax); }
  std::uint8_t bh() const { return std::uint8_t(ebx >> 8); }
  std::uint8_t bl() const { return std::uint8_t(ebx); }
  std::uint8_t ch() const { return std::uint8_t(ecx >> 8); }
  std::uint8_t cl() const { return std::uint8_t(ecx); }
  std::uint8_t dh() const { return std::uint8_t(edx >> 8); }
  std::uint8_t dl() const { return std::uint8_t(edx); }

  void set_ax(std::uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
  void set_bx(std::uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
  void set_cx(std::uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
  void set_dx(std::uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
  void set_al(std::uint8_t v) { eax = (eax & 0xFFFFFF00u) | v; }
  void set_flag(std::uint32_t flag, bool on) { eflags = on ? (eflags | flag) : (eflags & ~flag); }
};

}  // namespace pc
