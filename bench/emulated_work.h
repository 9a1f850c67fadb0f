// Emulated work per viewer command on a program file: instructions executed and BIOS/DOS calls made
// from one key wait to the next, exact and the same on every run. The same runs give the host's
// wall time from a key to the next key wait.
#pragma once

#include <filesystem>
#include <vector>

#include "bench/deliverable_sources.h"
#include "bench/report.h"

namespace bench {

struct emulated_figures {
  section work;
  // Host wall time of single steps, in seconds, for the host section.
  std::vector<double> page_down_seconds;
  std::vector<double> line_down_seconds;
  double worst_step_seconds = 0;
  std::string worst_step;
  std::uint64_t instructions = 0;  // every step together, start-up included
  double seconds = 0;
  std::size_t steps = 0;
  std::string problem;  // why there are no figures, when there are none
};

// Runs the guide with the drive in `drive` (T writes there).
emulated_figures measure_emulated_work(const deliverable_result& guide,
                                       const std::filesystem::path& drive);

}  // namespace bench
