// foliant_bench: the figures of the viewer and the tools around it, as a table or with --json as
// JSON. Size and emulated work are exact and repeatable; host and terminal times are this
// machine's.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "bench/deliverable_sources.h"
#include "bench/emulated_work.h"
#include "bench/fuzz_rate.h"
#include "bench/goals.h"
#include "bench/host_timing.h"
#include "bench/markdown_timing.h"
#include "bench/report.h"
#include "bench/screens_timing.h"
#include "bench/size_figures.h"
#include "bench/terminal_timing.h"
#include "host_io/input_files.h"

namespace {

namespace fs = std::filesystem;

struct foliant_binary {
  std::optional<fs::path> path;
  std::string problem;  // why there is none
};

// The one given, or foliant beside the bench in a build tree: <build>/bench/foliant_bench and
// <build>/cli/foliant.
foliant_binary find_foliant(const std::string& given, const std::string& option = "--foliant") {
  std::error_code ec;
  if (!given.empty()) {
    if (fs::is_regular_file(given, ec) && access(given.c_str(), X_OK) == 0)
      return {fs::absolute(given), ""};
    return {std::nullopt,
            option + " " + given + ": no such program; give the path of a built foliant"};
  }
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  fs::path beside = self.parent_path().parent_path() / "cli" / "foliant";
  if (!ec && fs::is_regular_file(beside, ec)) return {beside, ""};
  return {std::nullopt, "no foliant at " + beside.string() + "; build it, or give --foliant PATH"};
}

// A scratch folder for the guide's program file and the DOS drive, removed on the way out.
struct scratch_folder {
  fs::path path;
  scratch_folder() {
    std::string pattern = (fs::temp_directory_path() / "foliant_bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch folder in " +
                               fs::temp_directory_path().string());
    path = pattern;
  }
  ~scratch_folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"foliant_bench: sizes, emulated work per viewer command, host and terminal times"};
  bool json = false;
  std::string foliant_option;
  std::string source = FOLIANT_SOURCE_DIR;
  int samples = 15;
  bool skip_terminal = false;
  std::string compare_with, compare_html_with, fuzz_target;
  int fuzz_seconds = 60;
  app.add_flag("--json", json, "Print the figures as JSON instead of a table");
  app.add_option("--foliant", foliant_option,
                 "The foliant binary to time (default: ../cli/foliant beside the bench)");
  app.add_option("--source", source, "The source tree whose deliverables/ to build")
      ->capture_default_str();
  app.add_option("--samples", samples, "Samples per host timing")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_flag("--no-terminal", skip_terminal, "Leave out the pseudo-terminal figures");
  app.add_option("--compare", compare_with,
                 "Another foliant binary (e.g. an earlier build) to run side by side with this "
                 "one on the same guide; prints both times and their ratio");
  app.add_option("--compare-html", compare_html_with,
                 "The foliant binary to compare foliant html with (default: --compare's)")
      ->needs("--compare");
  app.add_option("--fuzz-pc", fuzz_target,
                 "A built fuzz_pc (make fuzz builds one) to run as one worker for a while")
      ->check(CLI::ExistingFile);
  app.add_option("--fuzz-seconds", fuzz_seconds, "How long --fuzz-pc runs")
      ->check(CLI::Range(5, 3600))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  try {
    scratch_folder scratch;
    std::vector<bench::deliverable_result> deliverables;
    for (const char* name : {"guide", "companion", "agreement"})
      deliverables.push_back(bench::build_deliverable(source, name));
    const bench::deliverable_result& guide = deliverables.front();

    std::optional<fs::path> guide_file;
    if (guide.built) {
      guide_file = scratch.path / "GUIDE.EXE";
      host_io::write_file_atomically(*guide_file, guide.built->file);
    }
    fs::path drive = scratch.path / "drive";
    fs::create_directory(drive);
    foliant_binary foliant = find_foliant(foliant_option);
    foliant_binary other, html_other;
    if (!compare_with.empty()) {
      other = find_foliant(compare_with, "--compare");
      if (!other.path) throw std::runtime_error(other.problem);
      html_other =
          compare_html_with.empty() ? other : find_foliant(compare_html_with, "--compare-html");
      if (!html_other.path) throw std::runtime_error(html_other.problem);
    }

    std::vector<bench::section> sections;
    sections.push_back(bench::size_section(deliverables));
    bench::emulated_figures emulated = bench::measure_emulated_work(guide, drive);
    sections.push_back(emulated.work);
    sections.push_back(
        bench::host_section({foliant.path, foliant.problem, guide_file, samples}, emulated));
    for (auto& r :
         bench::markdown_rows(source, {foliant.path, foliant.problem, scratch.path}, samples))
      sections.back().rows.push_back(r);
    sections.push_back(
        bench::screens_section({foliant.path, foliant.problem, guide_file, scratch.path, samples}));
    if (!skip_terminal)
      sections.push_back(bench::terminal_section({foliant.path, foliant.problem, guide_file}));
    if (other.path) {
      sections.push_back(bench::compare_section({foliant.path, foliant.problem, *other.path,
                                                 *html_other.path, guide_file, drive, samples}));
    }

    if (!fuzz_target.empty())
      sections.push_back(bench::fuzz_section({fuzz_target, fs::path(source) / "tests/fuzz/corpus",
                                              scratch.path, deliverables, fuzz_seconds}));

    bench::attach_goals(sections);
    if (json)
      std::cout << bench::to_json(sections).dump(2) << '\n';
    else
      bench::print_table(std::cout, sections);
  } catch (const std::exception& error) {
    std::cerr << "foliant_bench: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
