// The goals, by section and row key: the figure of one column that must not exceed a limit (or,
// for ratios, must reach it), and where there is one, a nearer aim.
#include "bench/goals.h"

#include <array>
#include <string_view>

namespace bench {
namespace {

struct goal_entry {
  std::string_view section;
  std::string_view row;
  goal target;
};

const std::array<goal_entry, 14> goals = {{
    {"size", "fixed_viewer", {"bytes", 2182, goal::at_most, "aim 2100"}},
    {"emulated", "full_redraw_largest", {"instructions", 16000, goal::at_most, ""}},
    {"emulated", "find_nothing_per_byte", {"instructions", 7, goal::at_most, ""}},
    {"emulated", "jump_wraps_per_byte", {"instructions", 2, goal::at_most, ""}},
    {"compare", "start_to_first_key", {"ratio", 2.8, goal::at_least, ""}},
    {"compare", "forty_keys", {"ratio", 1.8, goal::at_least, ""}},
    {"compare", "failing_search", {"ratio", 2, goal::at_least, ""}},
    {"screens", "html_guide", {"value", 1000, goal::at_most, ""}},
    {"screens", "html_guide_no_search", {"value", 1000, goal::at_most, ""}},
    {"compare", "html_guide_cpu", {"ratio", 10, goal::at_least, ""}},
    {"compare", "html_guide_no_search_cpu", {"ratio", 10, goal::at_least, ""}},
    {"host", "markdown_over_plain_guide", {"value", 1.3, goal::at_most, ""}},
    {"fuzz", "runs_per_second", {"value", 200, goal::at_least, ""}},
    {"fuzz", "memory_growth", {"value", 10, goal::at_most, ""}},
}};

}  // namespace

void attach_goals(std::vector<section>& sections) {
  for (section& s : sections)
    for (row& r : s.rows)
      for (const goal_entry& g : goals)
        if (g.section == s.key && g.row == r.key) r.target = g.target;
}

}  // namespace bench
