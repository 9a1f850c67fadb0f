// The processor models as a program sees them: FLAGS bits 12 to 15 read back after POPF.
#include <gtest/gtest.h>

#include "binary/little_endian.h"
#include "tests/pc/test_program.h"

namespace {

TEST(processor_models, flags_bits_12_to_15_read_back_as_on_each_processor) {
  struct row {
    pc::cpu_model cpu;
    const char* name;
    std::uint16_t after[3];  // bits 12 to 15 read back after writing 0000h, 7000h, F000h
  } rows[] = {
      {pc::cpu_model::i8086, "8086", {0xF000, 0xF000, 0xF000}},
      {pc::cpu_model::i286, "286", {0x0000, 0x0000, 0x0000}},
      {pc::cpu_model::i386, "386", {0x0000, 0x7000, 0x7000}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    pc::options opts;
    opts.cpu = r.cpu;
    pc::machine m(opts);
    m.load(pc_test::wrap_in_mz(pc_test::program_image("flags_readback")));
    auto result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
    std::uint32_t base = std::uint32_t(m.psp_segment()) * 16 + 0x0200;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(binary::read_word(m.memory(), base + 2 * i) & 0xF000, r.after[i]) << "write " << i;
  }
}

}  // namespace
