// The PC's fuzz target as make fuzz runs it, one worker for a while on the deliverables as seeds:
// how many inputs it runs per second, and whether its memory stays flat over the second half of the
// run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bench/deliverable_sources.h"
#include "bench/report.h"

namespace bench {

struct fuzz_inputs {
  std::filesystem::path target;   // a built fuzz_pc
  std::filesystem::path seeds;    // the corpus the repository keeps (tests/fuzz/corpus)
  std::filesystem::path scratch;  // where its corpus grows, and the program files go
  const std::vector<deliverable_result>& deliverables;
  int seconds = 30;
};

section fuzz_section(const fuzz_inputs& in);

}  // namespace bench
