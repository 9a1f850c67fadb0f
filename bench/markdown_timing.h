// The build of a 60 KB Markdown manual (the companion's source, repeated to that size), beside the
// same bytes built as a plain document.
#pragma once

#include <filesystem>
#include <vector>

#include "bench/report.h"

namespace bench {

std::vector<row> markdown_rows(const std::filesystem::path& source_root, int samples);

}  // namespace bench
