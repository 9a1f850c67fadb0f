// Running foliant, or another program, by fork and exec, its output through files so neither stream
// can block it.
#include "tests/support/foliant_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/scratch_folder.h"

namespace test_support {
namespace {

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

process_result run_process(const std::vector<std::string>& args,
                           const std::filesystem::path& folder,
                           const std::optional<std::string>& input,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  scratch_folder streams("streams");
  std::string out_path = (streams / "out").string(), err_path = (streams / "err").string();
  std::string in_path = "/dev/null";
  if (input) {
    in_path = (streams / "in").string();
    std::ofstream(in_path, std::ios::binary) << *input;
  }
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + args.front());
  if (pid == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  process_result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = contents(out_path);
  result.err = contents(err_path);
  return result;
}

process_result run_foliant(const std::vector<std::string>& args,
                           const std::filesystem::path& folder,
                           const std::optional<std::string>& input) {
  std::vector<std::string> argv = {FOLIANT_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, folder, input);
}

}  // namespace test_support
