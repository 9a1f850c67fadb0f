// Program files in the PC. An input that starts with "MZ" is a program file: one of ours (a built
// one, or one changed only where the reader still takes it) must reach its first key wait with
// its first screen as the painting rules give it; any other is loaded and run for a few key waits,
// and a refusal or a stop must say why. Any other input is taken in the builder's layout (see
// fuzz_checks.h), and an accepted document's program file must reach its first key wait so too.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "document/program_file.h"
#include "platform/pc/machine.h"
#include "tests/fuzz/fuzz_checks.h"
#include "tests/support/scratch_folder.h"

namespace {

// Far more than the first full redraw of the largest document takes.
constexpr std::uint64_t first_wait_budget = 20'000'000;
// Enough for a random program to reach its first few services.
constexpr std::uint64_t random_program_budget = 20'000;

pc::options drive_options(std::uint64_t budget) {
  // A drive folder of its own, so that a run could not touch anything else even if it tried.
  static test_support::scratch_folder drive("fuzz");
  pc::options options;
  options.drive = drive.path();
  options.instruction_budget = budget;
  return options;
}

// A machine's Unicorn engine keeps every translation it made until the machine renews it, every
// few dozen loads. A run of the viewer leaves tens of kilobytes of them, a random program often a
// megabyte, so random programs get a new machine after this many, which keeps memory flat.
constexpr int programs_per_machine = 4;

void run_random_program(std::span<const std::uint8_t> file) {
  static std::optional<pc::machine> machine;
  static int loaded = 0;
  if (!machine || loaded == programs_per_machine) {
    machine.reset();
    machine.emplace(drive_options(random_program_budget));
    loaded = 0;
  }
  pc::machine& m = *machine;
  try {
    m.load(file);
    ++loaded;
  } catch (const pc::load_error& error) {
    if (std::string(error.what()).empty())
      fuzz::fail("the PC refused a program file with an empty message");
    return;
  }
  for (int round = 0; round < 3; ++round) {
    pc::run_result result = m.run();
    if (result.message.empty()) fuzz::fail("a run of a random program stopped without a message");
    if (result.reason != pc::stop_reason::waiting) break;
    m.push_key(std::uint16_t(0x1C0D + round));
  }
}

pc::machine& viewer_machine() {
  static pc::machine m(drive_options(first_wait_budget));
  return m;
}

}  // namespace

// Unicorn 2.0.1 does not free the code bitmap of a page written while its code runs when the
// instance is closed; that leak is the emulator's, not ours (see tests/unicorn.lsan). Weak,
// so that a definition elsewhere in the program takes its place.
extern "C" [[gnu::weak]] const char* __lsan_default_suppressions() {
  return "leak:tb_invalidate_phys_page_fast\n";
}

// Short allocation stacks and a small quarantine, as for the builder: the machines live across
// inputs, so what one run frees another allocated, and the default quarantine alone would hold a
// quarter of a gigabyte.
extern "C" const char* __asan_default_options() {
  return "malloc_context_size=4:quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input{data, size};
  if (size < 2 || data[0] != 'M' || data[1] != 'Z') {
    if (auto built = fuzz::build_from_input(input))
      fuzz::check_first_wait(viewer_machine(), *built);
    return 0;
  }
  document::program_fields fields;
  try {
    fields = document::inspect_program_file(input);
  } catch (const document::not_our_program&) {
    run_random_program(input);
    return 0;
  }
  fuzz::check_first_wait(viewer_machine(),
                         {fuzz::bytes(input.begin(), input.end()), fields.title, fields.text});
  return 0;
}
