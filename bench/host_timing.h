// Host figures: foliant run as a process from its start to the first key wait, a key to the next
// key wait in-process, emulated instructions per second, and the in-process build of a 60 KB
// document.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/emulated_work.h"
#include "bench/report.h"

namespace bench {

struct host_inputs {
  std::optional<std::filesystem::path> foliant;  // the foliant binary, when found
  std::string foliant_problem;                   // why not, when not
  std::optional<std::filesystem::path> guide;    // the guide program file on disk, when built
  int samples = 15;
};

section host_section(const host_inputs& in, const emulated_figures& emulated);

struct process_sample {
  double ms = 0;
  double cpu_ms = 0;  // user and system time of the child
  std::string output;
  int status = -1;
};

// Runs the command with standard output into a pipe read to its end and standard error dropped
// (or, with `errors_too`, into the same pipe); answers the wall time from the spawn to the child's
// exit and its processor time, or nothing when it cannot start.
std::optional<process_sample> run_process(const std::vector<std::string>& argv,
                                          bool errors_too = false);

}  // namespace bench
