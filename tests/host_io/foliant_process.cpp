// Starting foliant with fork and exec, so that each setting applies to the child alone.
#include "tests/host_io/foliant_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace host_io_test {

namespace fs = std::filesystem;

namespace {
constexpr uid_t nobody = 65534;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

result run_foliant(const fs::path& dir, const std::vector<std::string>& args,
                   const run_options& options) {
  fs::path err_file = dir.parent_path() / (dir.filename().string() + ".err");
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (options.as_nobody && geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) {
      _exit(121);
    }
    int i = open(options.in.c_str(), O_RDONLY);
    int o = open(options.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0) _exit(122);
    dup2(i, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (options.close_out) close(1);
    if (options.address_space_limit) {
      rlimit limit{options.address_space_limit, options.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
    }
    std::vector<char*> argv{const_cast<char*>(FOLIANT_PATH)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(FOLIANT_PATH, argv.data());
    _exit(123);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  result r;
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
  r.err = read_text(err_file);
  fs::remove(err_file);
  return r;
}

}  // namespace host_io_test
