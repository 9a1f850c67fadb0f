// foliant run as a user runs it: a process in a scratch folder of its own, with its status, its
// standard output and its standard error, and standard input from a string when one is given.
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

namespace cli_test {

namespace fs = std::filesystem;

struct result {
  int status = -1;
  std::string out;
  std::string err;
};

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
  void SetUp() override {
    char pattern[] = "/tmp/foliant_cli_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  result run(const std::vector<std::string>& args,
             const std::optional<std::string>& input = std::nullopt) {
    std::string line = quoted(FOLIANT_PATH);
    for (const auto& arg : args) line += " " + quoted(arg);
    return run_shell(dir, line, input);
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

  fs::path dir;
};

}  // namespace cli_test
