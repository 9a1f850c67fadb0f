// The command tests' fixture: foliant run as a user runs it (test_support::run_foliant) in a
// scratch folder of its own, and shell command lines run in the same folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/foliant_process.h"
#include "tests/support/scratch_folder.h"

namespace cli_test {

namespace fs = std::filesystem;

using result = test_support::process_result;

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command line in `dir`, its output captured.
inline result run_shell(const fs::path& dir, const std::string& line,
                        const std::optional<std::string>& input = std::nullopt) {
  std::string command = "cd " + quoted(dir.string()) + " && " + line;
  if (input) {
    write_text(dir / "stdin.log", *input);
    command += " <stdin.log";
  } else {
    command += " </dev/null";
  }
  command += " >stdout.log 2>stderr.log";
  int raw = std::system(command.c_str());
  result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_text(dir / "stdout.log");
  r.err = read_text(dir / "stderr.log");
  for (const char* log : {"stdin.log", "stdout.log", "stderr.log"}) fs::remove(dir / log);
  return r;
}

class foliant_commands : public testing::Test {
 protected:
  result run(const std::vector<std::string>& args,
             const std::optional<std::string>& input = std::nullopt) {
    return test_support::run_foliant(args, dir, input);
  }

  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
  }

  std::vector<std::uint8_t> program(const std::string& name) {
    std::string bytes = read_text(dir / name);
    return {bytes.begin(), bytes.end()};
  }

  test_support::scratch_folder scratch{"cli"};
  fs::path dir = scratch.path();
};

}  // namespace cli_test
