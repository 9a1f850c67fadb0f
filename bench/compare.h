// foliant_bench --compare OTHER: this build's foliant and another one run side by side, sample for
// sample in turn, each on the guide as it builds it and both on this build's program file; the
// table gives each one's median and the ratio. foliant html is compared with --compare-html's
// build when one is given (an earlier build may have no html), else with OTHER's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "bench/report.h"

namespace bench {

struct compare_inputs {
  std::optional<std::filesystem::path> foliant;  // this build's, when found
  std::string foliant_problem;
  std::filesystem::path other;                 // the build to compare with
  std::filesystem::path html_other;            // the one for foliant html
  std::optional<std::filesystem::path> guide;  // this build's guide
  std::filesystem::path drive;                 // the DOS drive of both runs
  int samples = 15;
};

section compare_section(const compare_inputs& in);

}  // namespace bench
