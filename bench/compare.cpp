// The side-by-side runs of two foliant builds: each on the guide as it builds it (the same title
// and text, each build's own viewer), and both on this build's program file (the PCs alone).
#include "bench/compare.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <optional>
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

// The guide as the other build makes it: this build's guide taken apart by `foliant extract` and
// built again by the other foliant, from the same bytes. Empty, with the reason, when either fails.
std::optional<std::filesystem::path> others_guide(const compare_inputs& in, std::string& problem) {
  std::filesystem::path folder = in.guide->parent_path() / "other";
  std::filesystem::create_directories(folder);
  std::filesystem::path file = folder / "GUIDE.EXE";
  auto extracted = run_process({in.foliant->string(), "extract", "--encoding", "cp437", "--force",
                                "-o", folder.string(), in.guide->string()});
  if (!extracted || !WIFEXITED(extracted->status) || WEXITSTATUS(extracted->status) != 0) {
    problem = "foliant extract of the guide failed";
    return std::nullopt;
  }
  auto built = run_process({in.other.string(), "build", "--encoding", "cp437", "--title-file",
                            (folder / "title.txt").string(), (folder / "document.txt").string(),
                            "-o", file.string()});
  if (!built || !WIFEXITED(built->status) || WEXITSTATUS(built->status) != 0) {
    problem = in.other.string() + " could not build the guide";
    return std::nullopt;
  }
  return file;
}

// Medians of `samples` runs of the script, this build on `mine` and the other on `theirs`, in turn
// so that both see the same state of the machine.
row timed_row(const compare_inputs& in, const script& sc, const std::string& key,
              const std::string& label, const std::filesystem::path& mine_file,
              const std::filesystem::path& their_file, const std::string& note) {
  std::vector<double> mine, theirs;
  // A first run of each, not counted, so that neither is timed on a cold cache.
  for (int i = -1; i < in.samples; ++i) {
    for (bool other : {false, true}) {
      const std::filesystem::path& binary = other ? in.other : *in.foliant;
      const std::filesystem::path& file = other ? their_file : mine_file;
      auto sample = run_process({binary.string(), "run", file.string(), "--keys", sc.keys,
                                 "--drive", in.drive.string(), "--dump", "json"});
      bool ended = sample && WIFEXITED(sample->status) && WEXITSTATUS(sample->status) == 0 &&
                   sample->output.find("\"state\":\"ended\"") != std::string::npos;
      if (!ended)
        return {key, label, nullptr, binary.string() + " did not run the script to its end"};
      if (i >= 0) (other ? theirs : mine).push_back(sample->ms);
    }
  }
  return {key, label, compared(median(mine), median(theirs), mine.size()), note};
}

// foliant html of this build's guide by both builds in turn, this one with the search and without
// (the other's page has none): the medians of wall time, and of processor time, which counts the
// work on every core. Each run presses every page key on every screen, so a few samples are enough.
std::vector<row> html_rows(const compare_inputs& in, bool search) {
  std::string key = search ? "html_guide" : "html_guide_no_search";
  std::string wall_label =
      search ? "foliant html, the guide" : "foliant html --no-search here, the guide";
  std::string cpu_label = wall_label + ", processor time";
  auto unavailable = [&](const std::string& problem) {
    return std::vector<row>{{key, wall_label, nullptr, problem},
                            {key + "_cpu", cpu_label, nullptr, problem}};
  };
  if (!in.foliant) return unavailable(in.foliant_problem);
  if (!in.guide) return unavailable("no guide program file");
  int samples = std::max(1, std::min(in.samples, 3));
  std::vector<double> mine, theirs, mine_cpu, theirs_cpu;
  for (int i = 0; i < samples; ++i) {
    for (bool other : {false, true}) {
      const std::filesystem::path& binary = other ? in.html_other : *in.foliant;
      std::filesystem::path page = in.drive / (other ? "other.html" : "this.html");
      std::vector<std::string> command = {binary.string(), "html", in.guide->string(), "-o",
                                          page.string()};
      if (!other && !search) command.push_back("--no-search");
      auto sample = run_process(command);
      if (!sample || !WIFEXITED(sample->status) || WEXITSTATUS(sample->status) != 0)
        return unavailable(binary.string() + " html failed on the guide");
      (other ? theirs : mine).push_back(sample->ms);
      (other ? theirs_cpu : mine_cpu).push_back(sample->cpu_ms);
    }
  }
  return {{key, wall_label, compared(median(mine), median(theirs), mine.size()),
           "medians of wall time, process start to exit, both on this GUIDE.EXE"},
          {key + "_cpu", cpu_label, compared(median(mine_cpu), median(theirs_cpu), mine_cpu.size()),
           "medians of user and system time of the process, on every core"}};
}

}  // namespace

section compare_section(const compare_inputs& in) {
  std::string title = "Side by side with " + in.other.string();
  if (in.html_other != in.other) title += ", and for foliant html with " + in.html_other.string();
  section s{"compare",
            title + " (ratio: the other's time over this one's)",
            {{"this_ms", "this ms", 2},
             {"other_ms", "other ms", 2},
             {"ratio", "ratio", 2},
             {"samples", "samples"}},
            {}};
  std::string problem = !in.foliant ? in.foliant_problem : !in.guide ? "no guide program file" : "";
  std::optional<std::filesystem::path> theirs;
  if (problem.empty()) theirs = others_guide(in, problem);
  for (const script& sc : scripts) {
    if (!theirs) {
      s.rows.push_back({sc.key, sc.label, nullptr, problem});
      continue;
    }
    s.rows.push_back(timed_row(in, sc, sc.key, sc.label, *in.guide, *theirs,
                               "medians of wall time, process start to exit; each build's own "
                               "GUIDE.EXE"));
  }
  for (const script& sc : scripts) {
    if (!in.foliant || !in.guide) continue;
    s.rows.push_back(timed_row(in, sc, std::string(sc.key) + "_same_file",
                               std::string(sc.label) + ", both on this GUIDE.EXE", *in.guide,
                               *in.guide, "the PCs alone: the same program file on both"));
  }
  for (bool search : {true, false})
    for (auto& r : html_rows(in, search)) s.rows.push_back(std::move(r));
  return s;
}

}  // namespace bench
