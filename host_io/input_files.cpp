// Reading and replacing files with POSIX calls, each failure named with its path.
#include "host_io/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "host_io/output_files.h"

namespace host_io {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what, int error) {
  std::string name = path == standard_stream ? "standard input" : path.string();
  if (error == EISDIR) throw file_error(name + ": " + what, error);
  throw file_error(name + ": " + what + ": " + std::strerror(error), error);
}

}  // namespace

std::string file_error::place_advice() const {
  switch (code_) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EROFS:
      return "; check the folder exists and can be written";
    default:
      return {};
  }
}

std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path,
                                          const input_kind& kind) {
  bool standard_input = path == standard_stream;
  int fd = standard_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(path, "cannot open the file", errno);
  auto done = [&] {
    if (!standard_input) close(fd);
  };
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    done();
    fail(path, "is a folder; name a file", EISDIR);
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  while (bytes.size() <= kind.limit) {
    std::size_t wanted = std::min(sizeof buffer, kind.limit + 1 - bytes.size());
    ssize_t got = read(fd, buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      done();
      fail(path, "cannot read the file", error);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  done();
  if (bytes.size() > kind.limit) {
    throw file_error(path.string() + ": larger than " + std::to_string(kind.limit) +
                     " bytes, more than " + kind.what +
                     " can be; check that this is the right file");
  }
  return bytes;
}

void write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  write_output({path, bytes}, {});
}

}  // namespace host_io
