// One run of the fuzz target, read from libFuzzer's own report: its status lines and the final
// statistics (-print_final_stats=1).
#include "bench/fuzz_rate.h"

#include <sys/wait.h>

#include <optional>
#include <regex>

#include "bench/host_timing.h"
#include "host_io/input_files.h"

namespace bench {
namespace {

std::optional<double> figure_after(const std::string& report, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(report, match, std::regex(pattern))) return std::nullopt;
  return std::stod(match[1]);
}

}  // namespace

section fuzz_section(const fuzz_inputs& in) {
  section s{"fuzz",
            "The PC's fuzz target, one worker (wall time on this machine)",
            {{"value", "value", 1}, {"unit", "unit"}},
            {}};
  const char* const rate_row[] = {"runs_per_second", "runs per second"};
  const char* const growth_row[] = {"memory_growth", "memory growth over the second half"};
  auto unavailable = [&](const std::string& problem) {
    for (const auto& r : {rate_row, growth_row}) s.rows.push_back({r[0], r[1], nullptr, problem});
    return s;
  };
  std::filesystem::path corpus = in.scratch / "fuzz-corpus", seeds = in.scratch / "fuzz-seeds";
  std::filesystem::create_directories(corpus);
  std::filesystem::create_directories(seeds);
  for (const deliverable_result& d : in.deliverables)
    if (d.built) host_io::write_file_atomically(seeds / (d.name + ".EXE"), d.built->file);
  auto ran =
      run_process({in.target.string(), "-max_total_time=" + std::to_string(in.seconds),
                   "-timeout=10", "-max_len=65536", "-rss_limit_mb=1024", "-detect_leaks=0",
                   "-print_final_stats=1", corpus.string(), seeds.string(), in.seeds.string()},
                  true);
  if (!ran) return unavailable("cannot start " + in.target.string());
  if (!WIFEXITED(ran->status) || WEXITSTATUS(ran->status) != 0)
    return unavailable(in.target.string() + " stopped with a finding or an error");
  auto rate = figure_after(ran->output, R"(stat::average_exec_per_sec:\s*(\d+))");
  auto runs = figure_after(ran->output, R"(stat::number_of_executed_units:\s*(\d+))");
  auto peak = figure_after(ran->output, R"(stat::peak_rss_mb:\s*(\d+))");
  // The resident set halfway through (libFuzzer's status lines say it): the growth from there on
  // is what a long run would keep adding, where the first half also fills the caches.
  std::optional<double> start;
  static const std::regex status(R"(#(\d+)\s[^\n]*rss:\s*(\d+)Mb)");
  for (std::sregex_iterator it(ran->output.begin(), ran->output.end(), status), end;
       it != end && runs && !start; ++it)
    if (std::stod((*it)[1]) >= *runs / 2) start = std::stod((*it)[2]);
  if (!rate || !runs || !peak || !start)
    return unavailable("no statistics in " + in.target.string() + "'s report");
  std::string over = std::to_string(int(*runs)) + " inputs in " + std::to_string(in.seconds) +
                     " s, the seeds' first runs included";
  s.rows.push_back({rate_row[0], rate_row[1], {{"value", *rate}, {"unit", "1/s"}}, over});
  s.rows.push_back({growth_row[0],
                    growth_row[1],
                    {{"value", (*peak - *start) / *start * 100}, {"unit", "%"}},
                    "resident set: " + std::to_string(int(*start)) + " MB halfway, " +
                        std::to_string(int(*peak)) + " MB at its peak"});
  return s;
}

}  // namespace bench
