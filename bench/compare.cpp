// The side-by-side runs of two foliant builds on the same program file and drive.
#include "bench/compare.h"

#include <sys/wait.h>

#include <array>
#include <string>
#include <vector>

#include "bench/host_timing.h"
#include "bench/wall_clock.h"

namespace bench {
namespace {

struct script {
  const char* key;
  const char* label;
  std::string keys;
};

// Forty keys that page, move, jump and scroll sideways, then Esc.
std::string forty_keys() {
  std::string keys;
  for (const char* k :
       {"PgDn", "PgDn", "PgDn",  "PgDn",  "PgDn", "PgDn", "PgDn", "PgDn", "Down", "Down",
        "Down", "Down", "Down",  "Down",  "Up",   "Up",   "Up",   "PgUp", "PgUp", "PgUp",
        "End",  "Home", "F1",    "F2",    "F3",   "F4",   "F5",   "F6",   "F7",   "F8",
        "F9",   "F10",  "Right", "Right", "Left", "Left", "Home", "PgDn", "C"})
    keys += std::string(k) + " ";
  return keys + "Esc";
}

const std::array<script, 3> scripts = {{
    {"start_to_first_key", "foliant run GUIDE.EXE --keys Esc", "Esc"},
    {"forty_keys", "a 40-key script", forty_keys()},
    {"failing_search", "F \"zzqq\" Enter, finding nothing", "F \"zzqq\" Enter Esc"},
}};

nlohmann::json compared(double mine, double theirs, std::size_t samples) {
  return {{"this_ms", mine}, {"other_ms", theirs}, {"ratio", theirs / mine}, {"samples", samples}};
}

}  // namespace

section compare_section(const compare_inputs& in) {
  section s{"compare",
            "Side by side with " + in.other.string() + " (ratio: the other's time over this one's)",
            {{"this_ms", "this ms", 2},
             {"other_ms", "other ms", 2},
             {"ratio", "ratio", 2},
             {"samples", "samples"}},
            {}};
  for (const script& sc : scripts) {
    if (!in.foliant) {
      s.rows.push_back({sc.key, sc.label, nullptr, in.foliant_problem});
      continue;
    }
    if (!in.guide) {
      s.rows.push_back({sc.key, sc.label, nullptr, "no guide program file"});
      continue;
    }
    std::vector<double> mine, theirs;
    std::string problem;
    for (int i = 0; i < in.samples && problem.empty(); ++i) {
      // In turn, so that both see the same state of the machine.
      for (const std::filesystem::path* binary : {&*in.foliant, &in.other}) {
        auto sample = run_process({binary->string(), "run", in.guide->string(), "--keys", sc.keys,
                                   "--drive", in.drive.string(), "--dump", "json"});
        bool ended = sample && WIFEXITED(sample->status) && WEXITSTATUS(sample->status) == 0 &&
                     sample->output.find("\"state\":\"ended\"") != std::string::npos;
        if (!ended) {
          problem = binary->string() + " did not run the script to its end";
          break;
        }
        (binary == &in.other ? theirs : mine).push_back(sample->ms);
      }
    }
    if (!problem.empty()) {
      s.rows.push_back({sc.key, sc.label, nullptr, problem});
      continue;
    }
    s.rows.push_back({sc.key, sc.label, compared(median(mine), median(theirs), mine.size()),
                      "medians of wall time, process start to exit"});
  }
  return s;
}

}  // namespace bench
