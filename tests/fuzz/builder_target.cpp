// The builder and the reader of program files under random input, without the PC, so that a
// worker makes hundreds of runs a second. Whatever the bytes, building never crashes or hangs, a
// refused input says why, and an accepted one gives a program file that reads back as what went
// in and that inspection takes. The same bytes, taken as a program file, go to the reader of
// program files: ours, or refused with a reason.
#include <cstdint>

#include "tests/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A built program file has been read back (and so inspected) inside build_from_input.
  fuzz::build_from_input({data, size});
  fuzz::check_program_file_reader({data, size});
  return 0;
}

// Short allocation stacks and a smaller quarantine: the builder allocates much and briefly, and
// full stacks for each allocation would cost more than the run; a finding is replayed in full.
extern "C" const char* __asan_default_options() {
  return "malloc_context_size=4:quarantine_size_mb=16";
}
