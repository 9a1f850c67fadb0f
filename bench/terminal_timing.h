// Terminal figures: foliant run in an 80 x 25 pseudo-terminal, from its start to the first screen
// and from a key to the updated screen, each screen taken as done when the output goes quiet.
#pragma once

#include <filesystem>
#include <optional>

#include "bench/report.h"

namespace bench {

struct terminal_inputs {
  std::optional<std::filesystem::path> foliant;
  std::string foliant_problem;
  std::optional<std::filesystem::path> guide;
  int starts = 3;
  int keys = 12;
};

section terminal_section(const terminal_inputs& in);

}  // namespace bench
