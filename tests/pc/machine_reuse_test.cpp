// A machine that loads one program after another keeps its emulator instance: the second program
// must find the processor, the code and the counts exactly as a new machine gives them.
#include <gtest/gtest.h>

#include <vector>

#include "tests/pc/test_program.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Leaves FS, GS, DF and the upper halves of EAX and ESI changed, after a read through a 32-bit
// offset (an instruction checked as it runs).
const bytes changes_the_processor = {
    0x66, 0x31, 0xF6,                    // xor esi,esi
    0x67, 0x8A, 0x06,                    // mov al,[esi]
    0xB8, 0x34, 0x12,                    // mov ax,1234h
    0x8E, 0xE0,                          // mov fs,ax
    0x8E, 0xE8,                          // mov gs,ax
    0xFD,                                // std
    0x66, 0xB8, 0xFF, 0xFF, 0xFF, 0xFF,  // mov eax,-1
    0x66, 0xBE, 0x00, 0x00, 0x01, 0x00,  // mov esi,10000h
    0xCD, 0x20,
};

// Stores what it finds of those at offset 0200h, then reads a word through ESI + 0FFFEh, which
// faults only when ESI is not 0 as a program starts.
const bytes reports_the_processor = {
    0x8C, 0xE0,                                // mov ax,fs
    0xA3, 0x00, 0x02,                          // mov [0200h],ax
    0x8C, 0xE8,                                // mov ax,gs
    0xA3, 0x02, 0x02,                          // mov [0202h],ax
    0x9C, 0x58,                                // pushf; pop ax
    0xA3, 0x04, 0x02,                          // mov [0204h],ax
    0x66, 0xA3, 0x06, 0x02,                    // mov [0206h],eax
    0x67, 0x8B, 0x86, 0xFE, 0xFF, 0x00, 0x00,  // mov ax,[esi+0FFFEh]
    0xCD, 0x20,
};

struct report {
  pc::run_result result;
  bytes stored;
  std::uint64_t instructions;
};

report run_report(pc::machine& m) {
  m.load(pc_test::wrap_in_mz(reports_the_processor));
  report r{m.run(), {}, m.stats().instructions};
  std::uint32_t at = m.psp_segment() * 16u + 0x200;
  r.stored.assign(m.memory().begin() + at, m.memory().begin() + at + 10);
  return r;
}

TEST(machine_reuse, a_second_program_finds_a_new_processor) {
  pc::machine fresh;
  report expected = run_report(fresh);
  ASSERT_EQ(expected.result.reason, pc::stop_reason::ended) << expected.result.message;

  pc::machine reused;
  reused.load(pc_test::wrap_in_mz(changes_the_processor));
  ASSERT_EQ(reused.run().reason, pc::stop_reason::ended);
  report second = run_report(reused);
  EXPECT_EQ(second.result.reason, expected.result.reason) << second.result.message;
  EXPECT_EQ(second.stored, expected.stored);
  EXPECT_EQ(second.instructions, expected.instructions);
}

TEST(machine_reuse, a_program_after_a_fault_or_an_abort_runs_as_on_a_new_machine) {
  pc::machine fresh;
  report expected = run_report(fresh);
  for (const bytes& first : {bytes{0x90, 0xFF, 0xD8, 0xCD, 0x20}, bytes{0x0F, 0x0B},
                             bytes{0x66, 0xBE, 0x00, 0x00, 0x01, 0x00, 0x67, 0x8A, 0x06}}) {
    pc::machine reused;
    reused.load(pc_test::wrap_in_mz(first));
    ASSERT_EQ(reused.run().reason, pc::stop_reason::fault);
    report second = run_report(reused);
    EXPECT_EQ(second.result.message, expected.result.message);
    EXPECT_EQ(second.stored, expected.stored);
    EXPECT_EQ(second.instructions, expected.instructions);
  }
}

// Past a few dozen loads the machine opens a new emulator instance; the checked instruction's
// hook of the program before must not come along into it.
TEST(machine_reuse, a_program_loaded_again_and_again_runs_as_on_a_new_machine) {
  pc::machine fresh;
  report expected = run_report(fresh);
  pc::machine reused;
  for (int load = 0; load < 150; ++load) {
    report again = run_report(reused);
    ASSERT_EQ(again.result.message, expected.result.message) << "load " << load;
    ASSERT_EQ(again.stored, expected.stored) << "load " << load;
    ASSERT_EQ(again.instructions, expected.instructions) << "load " << load;
  }
}

}  // namespace
