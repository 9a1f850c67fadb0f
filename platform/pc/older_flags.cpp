// The FLAGS word of an 8086 or an 80286 in real mode, on a 386 emulator. An 8086 has no bits 12 to
// 15: it stores them set on PUSHF. An 80286 in real mode cannot set bits 12 to 14 (IOPL and NT) by
// POPF and stores bits 12 to 15 clear. A code hook sees PUSHF (9Ch) and POPF (9Dh) before they run
// and mends what they did at the next instruction. Programs test these bits to find the processor;
// nothing else of the older models is shown.
#include <unicorn/unicorn.h>

#include <cstdint>

#include "platform/pc/cpu.h"

namespace pc {
namespace {

constexpr std::uint8_t pushf_opcode = 0x9C;
constexpr std::uint8_t popf_opcode = 0x9D;
constexpr std::uint32_t high_flags = 0xF000;  // bits 12 to 15
constexpr std::uint32_t iopl_and_nt = 0x7000;

}  // namespace

void cpu::answer_flags_as(cpu_model model) {
  flags_model_ = model;
  if (model == cpu_model::i386 && flags_hook_) {
    uc_hook_del(uc_, flags_hook_);
    flags_hook_ = 0;
  }
  if (model == cpu_model::i386 || flags_hook_) return;
  uc_hook hook;
  uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&cpu::flags_hook), this, 1, 0);
  flags_hook_ = hook;
}

void cpu::flags_hook(uc_struct* uc, std::uint64_t address, std::uint32_t, void* self) {
  auto* c = static_cast<cpu*>(self);
  if (c->flags_pending_ == pushf_opcode) {
    std::uint64_t ss = 0, sp = 0;
    uc_reg_read(uc, UC_X86_REG_SS, &ss);
    uc_reg_read(uc, UC_X86_REG_SP, &sp);
    std::uint64_t at = ss * 16 + (sp & 0xFFFF);
    std::uint8_t word[2];
    if (uc_mem_read(uc, at, word, 2) == UC_ERR_OK) {
      if (c->flags_model_ == cpu_model::i8086)
        word[1] |= std::uint8_t(high_flags >> 8);
      else
        word[1] &= std::uint8_t(~high_flags >> 8);
      uc_mem_write(uc, at, word, 2);
    }
  } else if (c->flags_pending_ == popf_opcode) {
    std::uint64_t flags = 0;
    uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
    flags &= ~std::uint64_t{iopl_and_nt};
    uc_reg_write(uc, UC_X86_REG_EFLAGS, &flags);
  }
  std::uint8_t opcode = 0;
  uc_mem_read(uc, address, &opcode, 1);
  c->flags_pending_ = opcode == pushf_opcode || opcode == popf_opcode ? opcode : 0;
}

}  // namespace pc
