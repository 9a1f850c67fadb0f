// Reading and replacing files with POSIX calls, each failure named with its path.
#include "document/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "document/output_files.h"

namespace document {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what, int error) {
  throw file_error(path.string() + ": " + what + ": " + std::strerror(error));
}

// Reads fd to its end; closes it on failure only.
std::vector<std::uint8_t> read_to_end(int fd, const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      close(fd);
      fail(path, "cannot read the file", error);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(path, "cannot open the file", errno);
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    fail(path, "cannot read the file", EISDIR);
  }
  auto bytes = read_to_end(fd, path);
  close(fd);
  return bytes;
}

std::vector<std::uint8_t> read_standard_input() {
  return read_to_end(STDIN_FILENO, standard_input_name);
}

void write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  write_output({path, bytes}, {});
}

}  // namespace document
