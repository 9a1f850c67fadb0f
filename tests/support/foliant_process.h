// foliant run as a user runs it: a process of its own in a given working folder, standard input
// from a given text or /dev/null, its output and exit status collected.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct process_result {
  int status = -1;  // the exit status; -1 when the process did not exit (a signal)
  std::string out;
  std::string err;
};

// Runs the program at argv[0] with the arguments as they are (no shell), in folder, with input
// (when given) as its standard input and `environment` set over this process's own.
process_result run_process(
    const std::vector<std::string>& argv, const std::filesystem::path& folder,
    const std::optional<std::string>& input = std::nullopt,
    const std::vector<std::pair<std::string, std::string>>& environment = {});

// Runs the foliant this build made with the arguments as they are (no shell), in folder, with
// input (when given) as its standard input.
process_result run_foliant(const std::vector<std::string>& args,
                           const std::filesystem::path& folder,
                           const std::optional<std::string>& input = std::nullopt);

}  // namespace test_support
