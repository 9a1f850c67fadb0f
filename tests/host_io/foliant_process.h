// foliant run as a user runs it, in a folder of the test's, with what a hostile setting needs: a
// user that folder permissions apply to, a memory ceiling, standard input and output from files.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace host_io_test {

struct run_options {
  bool as_nobody = false;               // when root: run as nobody, whom permissions bind
  std::size_t address_space_limit = 0;  // RLIMIT_AS in bytes; 0 for none
  std::filesystem::path in = "/dev/null";
  std::filesystem::path out = "/dev/null";
  bool close_out = false;  // standard output closed, as after >&-
};

struct result {
  int status = -1;  // the exit status; -1 when a signal ended the process
  int signal = 0;
  std::string err;
};

result run_foliant(const std::filesystem::path& dir, const std::vector<std::string>& args,
                   const run_options& options = {});

std::string read_text(const std::filesystem::path& path);

}  // namespace host_io_test
