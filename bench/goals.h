// The figures the viewer and the PC are held to, each beside its row in the table and the JSON.
// One table, goals.cpp; a new goal is one line there.
#pragma once

#include <vector>

#include "bench/report.h"

namespace bench {

// Sets the goal of every row the table names (by section and row key).
void attach_goals(std::vector<section>& sections);

}  // namespace bench
