// The size figures: the fixed viewer bytes against the original image map, the largest document
// that fits below the stack reserve, and the size of each deliverable's program file.
#pragma once

#include <vector>

#include "bench/deliverable_sources.h"
#include "bench/report.h"

namespace bench {

section size_section(const std::vector<deliverable_result>& deliverables);

}  // namespace bench
