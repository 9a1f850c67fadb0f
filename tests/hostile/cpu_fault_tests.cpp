// Programs that do what a 386 in real mode refuses: offsets past the 64 KiB of their segment, code
// running past the end of CS, and instructions the processor shown does not have. Each stops the
// run where the processor would have faulted, with the instructions before it counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "tests/hostile/hostile_run.h"

namespace {

using hostile::bytes;

std::string at_psp(const pc::machine& m, std::uint16_t ip) {
  char text[16];
  std::snprintf(text, sizeof text, "at %04X:%04X", m.psp_segment(), ip);
  return text;
}

TEST(segment_faults, stop_at_the_instruction_with_the_processor_fault) {
  struct row {
    const char* program;
    const char* fault;  // as the message names it
    const char* what;
    std::uint16_t ip;
    std::uint64_t instructions;  // those before the faulting one, and it
  } rows[] = {
      {"offset_past_segment", "(#GP)", "1 bytes at offset 00010000h of DS", 0x0106, 2},
      {"stack_offset_past_segment", "(#SS)", "at offset 00012345h of SS", 0x0106, 2},
      {"word_at_segment_end", "(#GP)", "2 bytes at offset FFFFh of DS", 0x0103, 2},
      {"code_past_segment_end", "(#GP)", "ran past offset FFFFh of CS", 0x0000, 5},
      {"word_through_register_at_segment_end", "(#GP)", "2 bytes at offset FFFFh of DS", 0x0105, 3},
      {"string_word_at_segment_end", "(#GP)", "2 bytes at offset FFFFh of DS", 0x0103, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.program);
    pc::machine m;
    m.load(hostile::wrap_in_mz(hostile::program_image(r.program)));
    pc::run_result result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::fault) << result.message;
    EXPECT_NE(result.message.find(r.fault), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(r.what), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(at_psp(m, r.ip)), std::string::npos) << result.message;
    EXPECT_EQ(m.stats().instructions, r.instructions);
  }
}

TEST(segment_faults, spare_offsets_inside_the_segment) {
  // The same reads, one byte short of the end: they run, and the program ends.
  const bytes programs[] = {
      {0x66, 0xBE, 0xFF, 0xFF, 0x00, 0x00, 0x67, 0x8A, 0x06, 0xCD, 0x20},  // mov al,[esi=FFFFh]
      {0xA1, 0xFE, 0xFF, 0xCD, 0x20},                                      // mov ax,[FFFEh]
      {0x66, 0xA1, 0xFC, 0xFF, 0xCD, 0x20},                                // mov eax,[FFFCh]
      {0xBB, 0xFE, 0xFF, 0x8B, 0x07, 0xCD, 0x20},                          // mov ax,[bx=FFFEh]
      {0xBE, 0xFC, 0xFF, 0x66, 0xAD, 0xCD, 0x20},                          // lodsd, SI=FFFCh
  };
  for (const bytes& image : programs) {
    pc::machine m;
    m.load(hostile::wrap_in_mz(image));
    pc::run_result result = m.run();
    EXPECT_EQ(result.reason, pc::stop_reason::ended) << result.message;
  }
}

TEST(segment_faults, hold_past_hundreds_of_checked_instructions) {
  // 300 reads through ESI = 0, then ESI set to 10000h and one more read: each read is an
  // instruction of its own to check, more than get a hook each.
  bytes image;
  for (int i = 0; i < 300; ++i) image.insert(image.end(), {0x67, 0x8A, 0x06});
  image.insert(image.end(), {0x66, 0xBE, 0x00, 0x00, 0x01, 0x00, 0x67, 0x8A, 0x06, 0xCD, 0x20});
  pc::machine m;
  m.load(hostile::wrap_in_mz(image));
  pc::run_result result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::fault) << result.message;
  EXPECT_NE(result.message.find("(#GP)"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find(at_psp(m, 0x0100 + 300 * 3 + 6)), std::string::npos)
      << result.message;
  EXPECT_EQ(m.stats().instructions, 302u);
}

TEST(segment_faults, follow_a_register_whatever_widened_it) {
  // cmp dl,[esp] needs no check while the upper half of ESP is 0; each of these sets it first.
  const bytes compare_at_esp = {0x67, 0x3A, 0x14, 0x24};
  struct row {
    const char* name;
    bytes widen;
  } rows[] = {
      {"mov_esp_immediate", {0x66, 0xBC, 0x00, 0x00, 0x01, 0x00}},
      {"add_esp", {0x66, 0x83, 0xC4, 0x10}},  // SP FFFEh + 10h
      // mov eax,10000h; mov dr0,eax; mov esp,dr0: a move from a debug register is 32 bits wide.
      {"mov_esp_from_dr0",
       {0x66, 0xB8, 0x00, 0x00, 0x01, 0x00, 0x0F, 0x23, 0xC0, 0x0F, 0x21, 0xC4}},
      {"pop_esp", {0x66, 0x6A, 0xFF, 0x66, 0x5C}},  // push dword -1; pop esp
      {"xchg_with_eax", {0x66, 0x0D, 0x00, 0x00, 0x01, 0x00, 0x66, 0x94}},  // or eax,10000h
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The comparison runs once before, unchecked, then again after the register changed.
    bytes image = compare_at_esp;
    image.insert(image.end(), r.widen.begin(), r.widen.end());
    image.insert(image.end(), compare_at_esp.begin(), compare_at_esp.end());
    image.insert(image.end(), {0xCD, 0x20});
    pc::machine m;
    m.load(hostile::wrap_in_mz(image));
    pc::run_result result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::fault) << result.message;
    EXPECT_NE(result.message.find("(#SS)"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(at_psp(m, std::uint16_t(0x0104 + r.widen.size()))),
              std::string::npos)
        << result.message;
  }
}

TEST(memory_faults, name_the_instruction_inside_its_block) {
  // Each sets a segment to FFFFh and reaches past the 1 MiB a few instructions on.
  struct row {
    const char* name;
    bytes code;  // after mov ax,0FFFFh
    std::uint16_t ip;
    std::uint64_t instructions;
  } rows[] = {
      {"a_read_through_bx", {0x8E, 0xD8, 0xBB, 0x20, 0x00, 0x90, 0x8A, 0x07}, 0x0109, 5},
      {"a_string_store", {0x8E, 0xC0, 0xBF, 0x40, 0x00, 0x90, 0xAA}, 0x0109, 5},
      {"a_push", {0x8E, 0xD0, 0xBC, 0x40, 0x00, 0x90, 0x50}, 0x0109, 5},
      {"the_second_of_two_reads",
       {0x8E, 0xD8, 0xBB, 0x00, 0x00, 0x8A, 0x07, 0x8A, 0x47, 0x20},
       0x010A,
       5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    bytes image{0xB8, 0xFF, 0xFF};
    image.insert(image.end(), r.code.begin(), r.code.end());
    image.insert(image.end(), {0xCD, 0x20});
    pc::machine m;
    m.load(hostile::wrap_in_mz(image));
    pc::run_result result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::fault) << result.message;
    EXPECT_NE(result.message.find("outside memory"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(at_psp(m, r.ip)), std::string::npos) << result.message;
    EXPECT_EQ(m.stats().instructions, r.instructions);
  }
}

TEST(processor_models, refuse_the_instructions_they_lack) {
  using pc::cpu_model;
  struct row {
    const char* name;
    cpu_model model;
    bytes code;
    bool refused;
  } rows[] = {
      {"cpuid", cpu_model::i386, {0x0F, 0xA2}, true},
      {"rdtsc", cpu_model::i386, {0x0F, 0x31}, true},
      {"wbinvd", cpu_model::i386, {0x0F, 0x09}, true},
      {"invd", cpu_model::i386, {0x0F, 0x08}, true},
      {"bswap", cpu_model::i386, {0x0F, 0xC8}, true},
      {"xadd", cpu_model::i386, {0x0F, 0xC1, 0xC0}, true},
      {"cmpxchg", cpu_model::i386, {0x0F, 0xB1, 0xC8}, true},
      {"movaps", cpu_model::i386, {0x0F, 0x28, 0xC1}, true},
      {"syscall", cpu_model::i386, {0x0F, 0x05}, true},
      {"cmove", cpu_model::i386, {0x0F, 0x44, 0xC1}, true},
      {"far_call_through_a_register", cpu_model::i386, {0xFF, 0xD8}, true},
      {"far_jump_through_a_register", cpu_model::i386, {0xFF, 0xE8}, true},
      {"lea_of_a_register", cpu_model::i386, {0x8D, 0xC0}, true},
      {"mov_to_cs", cpu_model::i386, {0x8E, 0xC8}, true},
      {"movzx_on_a_386", cpu_model::i386, {0x0F, 0xB6, 0xC0}, false},
      {"bsf_on_a_386", cpu_model::i386, {0x0F, 0xBC, 0xC1}, false},
      {"shld_on_a_386", cpu_model::i386, {0x0F, 0xA4, 0xC0, 0x04}, false},
      {"push_and_pop_fs_on_a_386", cpu_model::i386, {0x0F, 0xA0, 0x0F, 0xA1}, false},
      {"mov_eax_on_a_386", cpu_model::i386, {0x66, 0xB8, 0x01, 0x00, 0x00, 0x00}, false},
      {"mov_eax_on_a_286", cpu_model::i286, {0x66, 0xB8, 0x01, 0x00, 0x00, 0x00}, true},
      {"movzx_on_a_286", cpu_model::i286, {0x0F, 0xB6, 0xC0}, true},
      {"fs_override_on_a_286", cpu_model::i286, {0x64, 0xA0, 0x00, 0x00}, true},
      {"push_immediate_on_a_286", cpu_model::i286, {0x6A, 0x01, 0x58}, false},
      {"shift_by_immediate_on_a_286", cpu_model::i286, {0xC1, 0xE0, 0x02}, false},
      {"pusha_popa_on_a_286", cpu_model::i286, {0x60, 0x61}, false},
      {"smsw_on_a_286", cpu_model::i286, {0x0F, 0x01, 0xE0}, false},
      {"push_immediate_on_an_8086", cpu_model::i8086, {0x6A, 0x01, 0x58}, true},
      {"shift_by_immediate_on_an_8086", cpu_model::i8086, {0xC1, 0xE0, 0x02}, true},
      {"enter_on_an_8086", cpu_model::i8086, {0xC8, 0x00, 0x00, 0x00}, true},
      {"smsw_on_an_8086", cpu_model::i8086, {0x0F, 0x01, 0xE0}, true},
      {"shift_by_one_on_an_8086", cpu_model::i8086, {0xD0, 0xE0}, false},
      {"multiply_on_an_8086", cpu_model::i8086, {0xF6, 0xE3}, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A NOP first, so that the refused instruction is inside a block that already ran one.
    bytes image{0x90};
    image.insert(image.end(), r.code.begin(), r.code.end());
    image.insert(image.end(), {0xCD, 0x20});
    pc::options options;
    options.cpu = r.model;
    pc::machine m(options);
    m.load(hostile::wrap_in_mz(image));
    pc::run_result result = m.run();
    if (!r.refused) {
      EXPECT_EQ(result.reason, pc::stop_reason::ended) << result.message;
      continue;
    }
    ASSERT_EQ(result.reason, pc::stop_reason::fault) << result.message;
    EXPECT_NE(result.message.find("bad opcode"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(at_psp(m, 0x0101)), std::string::npos) << result.message;
    EXPECT_EQ(m.stats().instructions, 2u);
  }
}

}  // namespace
