// The build of a 40 KB Markdown manual (the companion's source, repeated to that size) in-process,
// and foliant build of the guide's Markdown source as a process, each beside the same bytes built
// as a plain document.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/report.h"

namespace bench {

struct build_processes {
  std::optional<std::filesystem::path> foliant;  // the foliant binary, when found
  std::string foliant_problem;                   // why not, when not
  std::filesystem::path scratch;                 // where the plain copy and the program file go
};

std::vector<row> markdown_rows(const std::filesystem::path& source_root, const build_processes& how,
                               int samples);

}  // namespace bench
