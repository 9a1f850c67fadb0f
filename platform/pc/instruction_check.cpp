#include "platform/pc/instruction_check.h"

#include <array>

namespace pc {
namespace {

// What follows a one-byte opcode.
enum operand_bits : std::uint8_t {
  modrm = 1,
  imm8 = 2,
  imm16 = 4,
  imm_v = 8,  // 16 bits, or 32 with an operand-size prefix
};

constexpr std::array<std::uint8_t, 256> one_byte = [] {
  std::array<std::uint8_t, 256> t{};
  for (int row = 0; row < 0x40; row += 8) {
    for (int i = 0; i < 4; ++i) t[row + i] = modrm;
    t[row + 4] = imm8;
    t[row + 5] = imm_v;
  }
  t[0x62] = t[0x63] = modrm;
  t[0x68] = imm_v;
  t[0x69] = modrm | imm_v;
  t[0x6A] = imm8;
  t[0x6B] = modrm | imm8;
  for (int i = 0x70; i < 0x80; ++i) t[i] = imm8;
  t[0x80] = t[0x82] = t[0x83] = modrm | imm8;
  t[0x81] = modrm | imm_v;
  for (int i = 0x84; i < 0x90; ++i) t[i] = modrm;
  t[0xA8] = imm8;
  t[0xA9] = imm_v;
  for (int i = 0xB0; i < 0xB8; ++i) t[i] = imm8;
  for (int i = 0xB8; i < 0xC0; ++i) t[i] = imm_v;
  t[0xC0] = t[0xC1] = modrm | imm8;
  t[0xC2] = t[0xCA] = imm16;
  t[0xC4] = t[0xC5] = modrm;
  t[0xC6] = modrm | imm8;
  t[0xC7] = modrm | imm_v;
  t[0xC8] = imm16 | imm8;
  t[0xCD] = imm8;
  for (int i = 0xD0; i < 0xD4; ++i) t[i] = modrm;
  t[0xD4] = t[0xD5] = imm8;
  for (int i = 0xD8; i < 0xE0; ++i) t[i] = modrm;
  for (int i = 0xE0; i < 0xE8; ++i) t[i] = imm8;
  t[0xE8] = t[0xE9] = imm_v;
  t[0xEB] = imm8;
  t[0xF6] = t[0xF7] = t[0xFE] = t[0xFF] = modrm;
  return t;
}();

// The two-byte opcodes (0F xx) a 386 has in real mode, and which of them take a ModRM byte or an
// immediate. LAR, LSL and the descriptor-table group 0F 00 are protected-mode only.
constexpr std::array<std::uint8_t, 256> two_byte = [] {
  std::array<std::uint8_t, 256> t{};
  t[0x01] = modrm;
  t[0x06] = 0x80;
  for (int i : {0x20, 0x21, 0x22, 0x23, 0x24, 0x26}) t[i] = modrm;
  for (int i = 0x80; i < 0x90; ++i) t[i] = imm_v;
  for (int i = 0x90; i < 0xA0; ++i) t[i] = modrm;
  t[0xA0] = t[0xA1] = t[0xA8] = t[0xA9] = 0x80;
  for (int i : {0xA3, 0xA5, 0xAB, 0xAD, 0xAF, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xBB, 0xBC, 0xBD,
                0xBE, 0xBF})
    t[i] = modrm;
  t[0xA4] = t[0xAC] = t[0xBA] = modrm | imm8;
  return t;
}();
constexpr std::uint8_t present = 0x80;  // in two_byte: there, with no operand bytes

struct decoded {
  bool complete = false;
  std::uint8_t length = 0;
  bool refused = false;
  bool operand32 = false, address32 = false;
  int override_segment = -1;
  bool two = false;
  std::uint8_t op = 0;
  bool has_modrm = false;
  std::uint8_t mod = 0, reg = 0, rm = 0;
  bool has_sib = false;
  std::uint8_t scale = 0, index = 0, base = 0;
  std::int64_t displacement = 0;
  bool memory = false;     // a ModRM memory operand, a direct offset, or a string operand
  bool direct = false;     // the offset is the displacement alone
  std::uint8_t width = 0;  // bytes of the memory operand
};

struct reader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  bool ok = true;
  std::uint32_t take(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (at >= bytes.size() || at >= 15) {
        ok = false;
        return v;
      }
      v |= std::uint32_t(bytes[at++]) << (8 * i);
    }
    return v;
  }
};

bool is_186(std::uint8_t op) {
  return (op >= 0x60 && op <= 0x62) || (op >= 0x68 && op <= 0x6F) || op == 0xC0 || op == 0xC1 ||
         op == 0xC8 || op == 0xC9;
}

// A ModRM form no processor of the three has, whatever the model.
bool bad_form(const decoded& d) {
  bool reg_form = d.mod == 3;
  if (d.two) {
    if (d.op == 0x01) return d.reg == 5 || d.reg == 7 || (reg_form && d.reg < 4);
    if (d.op == 0xB2 || d.op == 0xB4 || d.op == 0xB5) return reg_form;
    if (d.op == 0xBA) return d.reg < 4;
    if (d.op >= 0x20 && d.op <= 0x26) return !reg_form;
    return false;
  }
  switch (d.op) {
    case 0x62:
    case 0x8D:
    case 0xC4:
    case 0xC5:
      return reg_form;
    case 0x8C:
      return d.reg > 5;
    case 0x8E:
      return d.reg == 1 || d.reg > 5;
    case 0x8F:
    case 0xC6:
    case 0xC7:
      return d.reg != 0;
    case 0xFE:
      return d.reg > 1;
    case 0xFF:
      return d.reg == 7 || (reg_form && (d.reg == 3 || d.reg == 5));
    case 0x63:  // ARPL: protected mode only
      return true;
  }
  return false;
}

bool lacks(const decoded& d, cpu_model model) {
  if (model == cpu_model::i386) return false;
  if (d.operand32 || d.address32 || d.override_segment >= 4) return true;
  if (d.two) {
    // A 286 in real mode has the machine-status and table-register group and CLTS.
    return model == cpu_model::i8086 || !(d.op == 0x01 || d.op == 0x06);
  }
  if (d.op == 0x8C || d.op == 0x8E) return d.reg > 3;
  return model == cpu_model::i8086 && is_186(d.op);
}

std::uint8_t operand_width(const decoded& d) {
  std::uint8_t v = d.operand32 ? 4 : 2;
  if (d.two) {
    if (d.op >= 0x90 && d.op <= 0x9F) return 1;
    if (d.op == 0xB6 || d.op == 0xBE) return 1;
    if (d.op == 0xB7 || d.op == 0xBF) return 2;
    if (d.op == 0xB2 || d.op == 0xB4 || d.op == 0xB5) return v + 2;
    if (d.op == 0x01) return 6;
    return v;
  }
  std::uint8_t op = d.op;
  if (op < 0x40) return (op & 1) ? v : 1;
  switch (op) {
    case 0x62:
      return 2 * v;
    case 0xC4:
    case 0xC5:
      return v + 2;
    case 0x8C:
    case 0x8E:
      return 2;
    case 0xFF:
      return d.reg == 3 || d.reg == 5 ? v + 2 : v;
    case 0xD7:
      return 1;
  }
  if (op >= 0xD8 && op <= 0xDF) return 2;
  static constexpr std::uint8_t byte_ops[] = {0x80, 0x82, 0x84, 0x86, 0x88, 0x8A, 0xA0,
                                              0xA2, 0xA4, 0xA6, 0xAA, 0xAC, 0xAE, 0x6C,
                                              0x6E, 0xC0, 0xC6, 0xD0, 0xD2, 0xF6, 0xFE};
  for (std::uint8_t b : byte_ops)
    if (op == b) return 1;
  return v;
}

bool string_op(const decoded& d) {
  return !d.two && ((d.op >= 0xA4 && d.op <= 0xA7) || (d.op >= 0xAA && d.op <= 0xAF) ||
                    (d.op >= 0x6C && d.op <= 0x6F));
}

decoded decode(std::span<const std::uint8_t> bytes, cpu_model model) {
  decoded d;
  reader in{bytes};
  for (;;) {
    std::uint32_t b = in.take(1);
    if (!in.ok) return d;
    switch (b) {
      case 0x26:
      case 0x2E:
      case 0x36:
      case 0x3E:
        d.override_segment = int((b >> 3) & 3);
        continue;
      case 0x64:
      case 0x65:
        d.override_segment = int(b - 0x60);
        continue;
      case 0x66:
        d.operand32 = true;
        continue;
      case 0x67:
        d.address32 = true;
        continue;
      case 0xF0:
      case 0xF2:
      case 0xF3:
        continue;
    }
    d.op = std::uint8_t(b);
    break;
  }
  std::uint8_t operands = one_byte[d.op];
  if (d.op == 0x0F) {
    d.two = true;
    d.op = std::uint8_t(in.take(1));
    if (!in.ok) return d;
    operands = two_byte[d.op];
    if (operands == 0) d.refused = true;
    operands &= ~present;
  }
  if (operands & modrm) {
    std::uint8_t m = std::uint8_t(in.take(1));
    d.has_modrm = true;
    d.mod = m >> 6;
    d.reg = (m >> 3) & 7;
    d.rm = m & 7;
    if (d.mod != 3) {
      d.memory = true;
      if (d.address32) {
        if (d.rm == 4) {
          std::uint8_t s = std::uint8_t(in.take(1));
          d.has_sib = true;
          d.scale = s >> 6;
          d.index = (s >> 3) & 7;
          d.base = s & 7;
        }
        bool no_base = d.mod == 0 && (d.rm == 5 || (d.has_sib && d.base == 5));
        if (d.mod == 1) d.displacement = std::int8_t(in.take(1));
        if (d.mod == 2 || no_base) d.displacement = std::int32_t(in.take(4));
        d.direct = no_base && !(d.has_sib && d.index != 4);
      } else {
        d.direct = d.mod == 0 && d.rm == 6;
        if (d.mod == 1) d.displacement = std::int8_t(in.take(1));
        if (d.mod == 2 || d.direct) d.displacement = in.take(2);
      }
    }
  }
  if (operands & imm16) in.take(2);
  if (operands & imm8) in.take(1);
  if (operands & imm_v) in.take(d.operand32 ? 4 : 2);
  if (!d.two) {
    if (d.op == 0xF6 && d.reg < 2) in.take(1);
    if (d.op == 0xF7 && d.reg < 2) in.take(d.operand32 ? 4 : 2);
    if (d.op == 0x9A || d.op == 0xEA) in.take(d.operand32 ? 6 : 4);
    if (d.op >= 0xA0 && d.op <= 0xA3) {
      d.memory = d.direct = true;
      d.displacement = in.take(d.address32 ? 4 : 2);
    }
    if (string_op(d) || d.op == 0xD7) d.memory = true;
  }
  if (!in.ok) return d;
  d.complete = true;
  d.length = std::uint8_t(in.at);
  if (d.has_modrm && bad_form(d)) d.refused = true;
  if (!d.two && d.op == 0x63) d.refused = true;
  if (lacks(d, model)) d.refused = true;
  if (d.memory && !(d.has_modrm && !d.two && d.op == 0x8D)) d.width = operand_width(d);
  return d;
}

bool past_end(std::uint64_t offset, std::uint8_t width) { return offset + width - 1 > 0xFFFF; }

}  // namespace

instruction_info read_instruction(std::span<const std::uint8_t> bytes, cpu_model model) {
  decoded d = decode(bytes, model);
  instruction_info info;
  if (!d.complete) return info;
  info.length = d.length;
  info.refused = d.refused;
  info.address32 = d.address32;
  bool fixed_past = d.direct && past_end(std::uint64_t(d.displacement) & 0xFFFF, d.width);
  // A word or more through 16-bit registers crosses the segment's end at an offset near FFFFh.
  bool through_registers = !d.direct && d.width > 1;
  info.check_offset = !d.refused && d.width && (d.address32 || fixed_past || through_registers);
  return info;
}

operand_form operand_of(std::span<const std::uint8_t> bytes) {
  decoded d = decode(bytes, cpu_model::i386);
  operand_form form;
  if (!d.complete || !d.width) return form;
  form.width = d.width;
  segment_register data =
      d.override_segment >= 0 ? segment_register(d.override_segment) : segment_register::ds;
  std::uint32_t mask = d.address32 ? 0xFFFFFFFFu : 0xFFFFu;
  auto add = [&](address_form a) {
    a.mask = mask;
    form.addresses[form.count++] = a;
  };
  constexpr std::int8_t eax = 0, ebx = 3, esi = 6, edi = 7;
  if (string_op(d)) {
    bool reads = d.op != 0xAA && d.op != 0xAB && d.op != 0x6C && d.op != 0x6D;
    bool writes_or_compares = d.op != 0xAC && d.op != 0xAD && d.op != 0x6E && d.op != 0x6F;
    if (reads) add({.base = esi, .segment = data});
    if (writes_or_compares) add({.base = edi, .segment = segment_register::es});
    return form;
  }
  if (!d.two && d.op == 0xD7) {
    add({.base = ebx, .index = eax, .index_byte = true, .segment = data});
    return form;
  }
  address_form a;
  a.displacement = std::uint32_t(d.displacement);
  bool stack_based = false;
  if (d.direct) {
  } else if (d.address32) {
    if (d.has_sib) {
      if (d.index != 4) {
        a.index = std::int8_t(d.index);
        a.scale = d.scale;
      }
      if (!(d.base == 5 && d.mod == 0)) {
        a.base = std::int8_t(d.base);
        stack_based = d.base == 4 || d.base == 5;
      }
    } else {
      a.base = std::int8_t(d.rm);
      stack_based = d.rm == 5;
    }
  } else {
    static constexpr std::int8_t first[] = {ebx, ebx, 5, 5, esi, edi, 5, ebx};  // 5 is BP
    static constexpr std::int8_t second[] = {esi, edi, esi, edi, -1, -1, -1, -1};
    a.base = first[d.rm];
    a.index = second[d.rm];
    stack_based = d.rm == 2 || d.rm == 3 || d.rm == 6;
  }
  a.segment = d.override_segment >= 0 ? segment_register(d.override_segment)
              : stack_based           ? segment_register::ss
                                      : segment_register::ds;
  add(a);
  return form;
}

std::uint32_t offset_of(const address_form& a, const std::array<std::uint32_t, 8>& general) {
  std::uint32_t sum = a.displacement;
  if (a.base >= 0) sum += general[a.base];
  if (a.index >= 0) sum += (a.index_byte ? general[a.index] & 0xFF : general[a.index]) << a.scale;
  return sum & a.mask;
}

std::uint8_t narrow_registers_keep_inside(const operand_form& form) {
  std::uint8_t needed = 0;
  for (std::uint8_t n = 0; n < form.count; ++n) {
    const address_form& a = form.addresses[n];
    // With 16-bit registers, the largest offset: their sum, scaled, and the displacement.
    std::uint64_t largest = a.displacement;
    if (a.base >= 0) largest += 0xFFFF, needed |= std::uint8_t(1u << a.base);
    if (a.index >= 0)
      largest += std::uint64_t(a.index_byte ? 0xFF : 0xFFFF) << a.scale,
          needed |= std::uint8_t(1u << a.index);
    if (largest + form.width - 1 > 0xFFFF) return 0xFF;
  }
  return needed;
}

bool sets_control_flags(std::span<const std::uint8_t> bytes) {
  decoded d = decode(bytes, cpu_model::i386);
  if (!d.complete) return true;
  if (d.two) return false;
  switch (d.op) {
    case 0x9D:  // POPF
    case 0xCF:  // IRET
    case 0xFA:  // CLI
    case 0xFB:  // STI
    case 0xFC:  // CLD
    case 0xFD:  // STD
      return true;
  }
  return false;
}

bool touches_stack(std::span<const std::uint8_t> bytes) {
  decoded d = decode(bytes, cpu_model::i386);
  if (!d.complete) return false;
  if (d.two) return d.op == 0xA0 || d.op == 0xA1 || d.op == 0xA8 || d.op == 0xA9;
  std::uint8_t op = d.op;
  if (op >= 0x50 && op <= 0x61) return true;
  if (op == 0xFF) return d.reg == 2 || d.reg == 3 || d.reg == 6;
  for (std::uint8_t s : {0x06, 0x07, 0x0E, 0x16, 0x17, 0x1E, 0x1F, 0x68, 0x6A, 0x8F, 0x9A, 0x9C,
                         0x9D, 0xC2, 0xC3, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xE8})
    if (op == s) return true;
  return false;
}

std::uint8_t widened_registers(std::span<const std::uint8_t> bytes) {
  decoded d = decode(bytes, cpu_model::i386);
  constexpr std::uint8_t all = 0xFF;
  if (!d.complete) return 0;
  auto bit = [](int reg) { return std::uint8_t(1u << (reg & 7)); };
  std::uint8_t strings = d.address32 ? bit(1) | bit(6) | bit(7) : 0;  // ECX, ESI, EDI
  if (!d.two && ((d.op >= 0xA4 && d.op <= 0xA7) || (d.op >= 0xAA && d.op <= 0xAF) ||
                 (d.op >= 0x6C && d.op <= 0x6F)))
    return std::uint8_t(strings | (d.operand32 && (d.op == 0xAD || d.op == 0x6D) ? bit(0) : 0));
  if (!d.two && d.op >= 0xE0 && d.op <= 0xE3) return d.address32 ? bit(1) : 0;  // LOOP, JECXZ
  // A move from a control, debug or test register writes all 32 bits, whatever the size.
  if (d.two && (d.op == 0x20 || d.op == 0x21 || d.op == 0x24)) return bit(d.rm);
  if (!d.operand32) return 0;  // 16-bit and byte results keep the upper halves
  std::uint8_t reg_form = d.has_modrm && d.mod == 3 ? bit(d.rm) : 0;
  if (d.two) {
    std::uint8_t op = d.op;
    if ((op >= 0x80 && op <= 0x9F) || op == 0xA0 || op == 0xA8 || op == 0xA3) return 0;
    if (op == 0xA1 || op == 0xA9) return 0;  // pop fs/gs
    if (op == 0xB2 || op == 0xB4 || op == 0xB5) return bit(d.reg) | bit(4);
    if (op == 0xA4 || op == 0xA5 || op == 0xAC || op == 0xAD || op == 0xAB || op == 0xB3 ||
        op == 0xBB || op == 0xBA)
      return reg_form;
    if (op == 0xAF || op == 0xB6 || op == 0xB7 || op == 0xBE || op == 0xBF || op == 0xBC ||
        op == 0xBD)
      return bit(d.reg);
    return all;
  }
  std::uint8_t op = d.op;
  if (op < 0x40 && (op & 7) < 4) {
    if ((op & 0x38) == 0x38) return 0;  // CMP
    return (op & 2) ? bit(d.reg) : reg_form;
  }
  if (op < 0x40 && ((op & 7) == 5)) return (op & 0x38) == 0x38 ? 0 : bit(0);
  if (op >= 0x40 && op <= 0x4F) return bit(op);
  if (op >= 0x50 && op <= 0x57) return 0;
  if (op >= 0x58 && op <= 0x5F) return bit(op);
  if (op >= 0x91 && op <= 0x97) return bit(0) | bit(op);
  if (op >= 0xB8 && op <= 0xBF) return bit(op);
  switch (op) {
    case 0x60:
    case 0x68:
    case 0x6A:
    case 0x90:
    case 0x9C:
    case 0x9D:
    case 0xA3:
    case 0xA9:
    case 0x84:
    case 0x85:
    case 0x3C:
    case 0x3D:
    case 0xE8:
    case 0xE9:
    case 0xEB:
    case 0xC3:
    case 0xC2:
    case 0xCD:
    case 0xCB:
    case 0xCA:
      return 0;
    case 0x69:
    case 0x6B:
    case 0x8B:
    case 0x8D:
    case 0x87:
      return std::uint8_t(bit(d.reg) | (op == 0x87 ? reg_form : 0));
    case 0x89:
    case 0xC7:
    case 0x8F:
    case 0xC1:
    case 0xD1:
    case 0xD3:
      return reg_form;
    case 0x81:
    case 0x83:
      return d.reg == 7 ? 0 : reg_form;
    case 0xF7:
      return d.reg < 2 ? 0 : d.reg < 4 ? reg_form : std::uint8_t(bit(0) | bit(2));
    case 0xFF:
      return d.reg < 2 ? reg_form : 0;
    case 0x98:
    case 0xA1:
      return bit(0);
    case 0x99:
      return bit(2);
    case 0xC4:
    case 0xC5:
      return bit(d.reg);
    case 0xC9:
      return bit(4) | bit(5);
  }
  return all;
}

bool offset_faults(const operand_form& form, const std::array<std::uint32_t, 8>& general,
                   offset_fault& fault) {
  for (std::uint8_t n = 0; n < form.count; ++n) {
    const address_form& a = form.addresses[n];
    std::uint64_t offset = offset_of(a, general);
    if (past_end(offset, form.width)) {
      fault = {a.segment == segment_register::ss, a.segment, std::uint32_t(offset), form.width};
      return true;
    }
  }
  return false;
}

const char* segment_name(segment_register s) {
  static constexpr const char* names[] = {"ES", "CS", "SS", "DS", "FS", "GS"};
  return names[int(s)];
}

}  // namespace pc
