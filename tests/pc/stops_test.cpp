// The ways a run stops besides ending and waiting: bad code, memory that is not there, a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "tests/pc/test_program.h"
#include "tests/support/scratch_folder.h"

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
    // Counted from the program's source: the instructions up to the faulting one, which counts as
    // begun, and none after it in the same straight run of code.
    std::uint64_t instructions;
  } rows[] = {
      {"bad_opcode", "bad opcode", 0x0101, nullptr, 2},
      {"far_jump_to_rom", "left conventional memory", 0, "at F000:FFF0", 1},
      {"far_jump_to_video", "left conventional memory", 0, "at A000:0000", 1},
      {"read_past_memory", "outside", 0x0105, nullptr, 3},
      {"divide_by_zero", "divide error", 0x0104, nullptr, 3},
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
    EXPECT_EQ(m.stats().instructions, r.instructions);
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

TEST(run_stops, the_budget_is_for_each_stretch_between_key_reads) {
  // Each row of the service program costs a few dozen instructions: 500 key reads take far more
  // than one stretch's budget, but no stretch between two reads comes near it.
  pc_test::service_program p;
  for (int i = 0; i < 500; ++i) p.add(pc_test::int16(0x00));
  pc::options opts;
  opts.instruction_budget = 400;
  pc::machine m(opts);
  m.load(p.file());
  for (int i = 0; i < 500; ++i) m.push_key(0x3B00);  // F1
  auto result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
  EXPECT_GT(m.stats().instructions, 500u * 10) << "the whole run passed one budget";

  // Without keys the same budget still stops a stretch that runs on.
  pc::machine hang(opts);
  hang.load(pc_test::wrap_in_mz(pc_test::program_image("endless_loop")));
  EXPECT_EQ(hang.run().reason, pc::stop_reason::fault);
  EXPECT_EQ(hang.stats().instructions, 400u);
}

TEST(run_stops, ten_thousand_keys_are_no_hang) {
  pc::options opts;
  opts.instruction_budget = 20;  // a few stretches' worth, far less than the whole script
  pc::machine m(opts);
  m.load(pc_test::wrap_in_mz(pc_test::program_image("keys_until_esc")));
  for (int i = 0; i < 10'000; ++i) m.push_key(0x3B00);  // F1
  m.push_key(0x011B);                                   // Esc
  auto result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
  EXPECT_EQ(m.stats().calls.at("int16.00"), 10'001u);
}

TEST(run_stops, a_program_slow_on_a_service_ends_at_the_time_limit) {
  test_support::scratch_folder drive("pc-slow-loop");
  pc::options opts;
  opts.drive = drive.path();
  opts.time_limit = std::chrono::milliseconds(200);
  pc::machine m(opts);
  m.load(pc_test::wrap_in_mz(pc_test::program_image("slow_loop")));
  auto result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::fault) << result.message;
  EXPECT_NE(result.message.find("time limit of 200 ms"), std::string::npos) << result.message;
  EXPECT_LT(m.stats().instructions, opts.instruction_budget) << "stopped by time, not by count";
  EXPECT_GT(m.stats().calls.at("int21.3c"), 0u);
}

// A front end that runs in slices sees the same budget as one run: the slices that return early add
// up, and the hang is reported at the same instruction.
TEST(run_stops, slices_share_one_budget) {
  pc::options opts;
  opts.instruction_budget = 100'000;
  pc::machine m(opts);
  m.load(pc_test::wrap_in_mz(pc_test::program_image("endless_loop")));
  int early_returns = 0;
  std::optional<pc::run_result> result;
  while (!(result = m.run_slice(30'000))) ++early_returns;
  EXPECT_EQ(early_returns, 3);
  ASSERT_EQ(result->reason, pc::stop_reason::fault);
  EXPECT_NE(result->message.find("budget of 100000"), std::string::npos) << result->message;
  EXPECT_EQ(m.stats().instructions, 100'000u);
}

// A stop inside a slice is reported as run() reports it, and each stretch between key waits has
// a budget of its own: a budget that holds the longest stretch, but not all of them, is enough.
TEST(run_stops, a_slice_stops_at_a_key_wait_and_the_budget_starts_again) {
  pc_test::service_program p;
  for (int i = 0; i < 3; ++i) p.add(pc_test::int16(0x00));
  std::uint64_t longest = 0, total = 0;
  {
    pc::machine reference;
    reference.load(p.file());
    for (int key = 0; key <= 3; ++key) {
      std::uint64_t before = reference.stats().instructions;
      reference.run();
      longest = std::max(longest, reference.stats().instructions - before);
      reference.push_key(0x1C0D);
    }
    total = reference.stats().instructions;
  }
  ASSERT_LT(longest, total);

  pc::options opts;
  // The int 16h that waited runs once more when its key is there, and that run is spent too.
  opts.instruction_budget = longest + 1;
  pc::machine m(opts);
  m.load(p.file());
  std::uint64_t early_returns = 0;
  for (int key = 0; key <= 3; ++key) {
    std::optional<pc::run_result> result;
    while (!(result = m.run_slice(5))) ++early_returns;
    auto wanted = key < 3 ? pc::stop_reason::waiting : pc::stop_reason::ended;
    ASSERT_EQ(result->reason, wanted) << "stretch " << key << ": " << result->message;
    m.push_key(0x1C0D);
  }
  // Whole translated blocks run, so a slice may go past 5 instructions, but not past a block.
  EXPECT_GT(early_returns, 0u) << "slices of 5 return early";
  EXPECT_EQ(m.stats().instructions, total);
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
