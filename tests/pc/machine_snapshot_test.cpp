// Saving a machine and restoring it: a restored machine goes on exactly as the saved one would,
// also in another machine that ran another program meanwhile, and also in the middle of a line
// entry.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/pc/key_script.h"
#include "platform/pc/machine.h"
#include "tests/pc/test_program.h"

namespace {

std::vector<std::uint8_t> guide() {
  std::ifstream in(GUIDE_PROGRAM, std::ios::binary);
  EXPECT_TRUE(in) << GUIDE_PROGRAM " is built with the tests";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct outcome {
  pc::run_result result;
  std::vector<std::uint8_t> memory;
  int cursor_row = 0, cursor_column = 0;
  pc::statistics stats;
};

outcome run_keys(pc::machine& m, const char* keys) {
  for (std::uint16_t k : pc::parse_key_script(keys)) m.push_key(k);
  outcome o;
  o.result = m.run();
  auto memory = m.memory();
  o.memory.assign(memory.begin(), memory.end());
  o.cursor_row = m.cursor_row();
  o.cursor_column = m.cursor_column();
  o.stats = m.stats();
  return o;
}

void expect_same(const outcome& got, const outcome& want, const char* what) {
  EXPECT_EQ(got.result.reason, want.result.reason) << what;
  EXPECT_EQ(got.result.message, want.result.message) << what;
  EXPECT_TRUE(got.memory == want.memory) << what << ": memory differs";
  EXPECT_EQ(got.cursor_row, want.cursor_row) << what;
  EXPECT_EQ(got.cursor_column, want.cursor_column) << what;
  EXPECT_EQ(got.stats.instructions, want.stats.instructions) << what;
  EXPECT_EQ(got.stats.calls, want.stats.calls) << what;
}

TEST(machine_snapshot, a_restored_machine_goes_on_as_the_saved_one) {
  struct step {
    const char* before;  // keys to where the machine is saved
    const char* after;   // keys run from there
  };
  // Paging, a label jump, a search typed half before the save and half after, and the end.
  const step steps[] = {
      {"PgDn PgDn", "End PgUp F3"},
      {"F10", "F2 PgDn Down Right"},
      {"F w r i", "t e Enter C"},
      {"PgDn", "Esc"},
  };
  auto file = guide();
  for (const step& s : steps) {
    pc::machine straight;
    straight.load(file);
    run_keys(straight, s.before);
    pc::snapshot saved = straight.save();
    outcome want = run_keys(straight, s.after);

    // The same machine, which has gone on, put back; and another machine that has been running a
    // different program at the same addresses.
    straight.restore(saved);
    expect_same(run_keys(straight, s.after), want, s.after);

    pc_test::service_program other_program;
    other_program.add(pc_test::int10(0x0E, 'x'));
    pc::machine other;
    other.load(other_program.file());
    other.run();
    other.restore(saved);
    expect_same(run_keys(other, s.after), want, s.after);

    // Saved again sharing its pages with the first snapshot, after running on: restoring the one
    // must not bring back the other's memory.
    straight.restore(saved);
    run_keys(straight, s.after);
    pc::snapshot later = straight.save(saved);
    outcome at_later = run_keys(straight, "PgDn");
    straight.restore(saved);
    expect_same(run_keys(straight, s.after), want, s.after);
    straight.restore(later);
    expect_same(run_keys(straight, "PgDn"), at_later, "PgDn after the later save");
  }
}

TEST(machine_snapshot, needs_a_loaded_program) {
  pc::machine empty;
  EXPECT_THROW(empty.save(), std::logic_error);
  pc::machine loaded;
  loaded.load(guide());
  loaded.run();
  EXPECT_THROW(empty.restore(loaded.save()), std::logic_error);
  EXPECT_THROW(loaded.restore(pc::snapshot{}), std::logic_error);
}

}  // namespace
