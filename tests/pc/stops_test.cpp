// The ways a run stops besides ending and waiting: bad code, memory that is not there, a hang.
#include <gtest/gtest.h>

#include "tests/pc/test_program.h"

namespace {

std::string at_psp(const pc::machine& m, std::uint16_t ip) {
  char text[16];
  std::snprintf(text, sizeof text, "at %04X:%04X", m.psp_segment(), ip);
  return text;
}

TEST(run_stops, faults_name_what_and_where) {
  struct row {
    const char* program;
    const char* what;
    std::uint16_t ip;  // 0 when the place is not in the program's segment
    const char* where;
  } rows[] = {
      {"bad_opcode", "bad opcode", 0x0101, nullptr},
      {"far_jump_to_rom", "left conventional memory", 0, "at F000:FFF0"},
      {"far_jump_to_video", "left conventional memory", 0, "at A000:0000"},
      {"read_past_memory", "outside", 0x0106, nullptr},
      {"divide_by_zero", "divide error", 0x0104, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.program);
    pc::machine m;
    m.load(pc_test::wrap_in_mz(pc_test::program_image(r.program)));
    auto result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::fault) << result.message;
    EXPECT_NE(result.message.find(r.what), std::string::npos) << result.message;
    std::string where = r.where ? r.where : at_psp(m, r.ip);
    EXPECT_NE(result.message.find(where), std::string::npos)
        << result.message << "\nwanted " << where;
    EXPECT_NE(result.message.find("SP="), std::string::npos) << "the registers: " << result.message;
    EXPECT_EQ(m.run().message, result.message) << "a faulted machine returns the same";
  }
}

TEST(run_stops, an_endless_loop_ends_at_the_budget) {
  pc::options opts;
  opts.instruction_budget = 100'000;
  pc::machine m(opts);
  m.load(pc_test::wrap_in_mz(pc_test::program_image("endless_loop")));
  auto result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::fault);
  EXPECT_NE(result.message.find("budget of 100000"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find(at_psp(m, 0x0100)), std::string::npos) << result.message;
  EXPECT_EQ(m.stats().instructions, 100'000u);
}

TEST(run_stops, no_program_loaded) {
  pc::machine m;
  EXPECT_EQ(m.run().reason, pc::stop_reason::fault);
}

TEST(write_watch, sees_the_program_s_writes_before_they_land) {
  pc_test::service_program p;
  p.add(pc_test::int10(0x0E, 'x'));
  pc::machine m;
  m.load(p.file());
  // The entry's 32-bit near call pushes its 4-byte return address just below SP = FFFEh.
  std::uint32_t return_address = m.psp_segment() * 16u + 0xFFFA;
  bool seen = false;
  m.watch_writes([&](std::uint32_t address, std::uint32_t size) {
    if (address == return_address && size == 4) {
      seen = true;
      EXPECT_EQ(m.memory()[return_address], 0) << "not written yet";
    }
  });
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  EXPECT_TRUE(seen);
}

TEST(write_watch, a_removed_watcher_hears_nothing) {
  pc_test::service_program p;
  p.add(pc_test::int10(0x0E, 'x'));
  pc::machine m;
  m.load(p.file());
  int calls = 0;
  m.watch_writes([&](std::uint32_t, std::uint32_t) { ++calls; });
  m.watch_writes(nullptr);
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  EXPECT_EQ(calls, 0);
}

}  // namespace
