// Screens figures: foliant run --dump png for one screen (as a process, and the encoding alone
// in-process), foliant html for the guide, and the size of the guide's page.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "bench/report.h"

namespace bench {

struct screens_inputs {
  std::optional<std::filesystem::path> foliant;  // the foliant binary, when found
  std::string foliant_problem;                   // why not, when not
  std::optional<std::filesystem::path> guide;    // the guide program file on disk, when built
  std::filesystem::path scratch;                 // where the pictures and the page go
  int samples = 15;
};

section screens_section(const screens_inputs& in);

}  // namespace bench
