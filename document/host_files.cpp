// Reading and replacing files with POSIX calls, each failure named with its path.
#include "document/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace document {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what, int error) {
  throw file_error(path.string() + ": " + what + ": " + std::strerror(error));
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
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
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    fail(path, "cannot write the file", EISDIR);
  }
  std::filesystem::path folder = path.parent_path();
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) fail(path, "cannot create a file beside it", errno);
  auto abandon = [&](const std::string& what, int error) {
    close(fd);
    unlink(pattern.c_str());
    fail(path, what, error);
  };
  if (fchmod(fd, 0666 & ~current_umask()) != 0) abandon("cannot set the file's permissions", errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      abandon("cannot write the file", errno);
    }
    done += std::size_t(wrote);
  }
  if (fsync(fd) != 0) abandon("cannot write the file", errno);
  if (close(fd) != 0) {
    int error = errno;
    unlink(pattern.c_str());
    fail(path, "cannot write the file", error);
  }
  if (rename(pattern.c_str(), path.c_str()) != 0) {
    int error = errno;
    unlink(pattern.c_str());
    fail(path, "cannot replace the file", error);
  }
}

}  // namespace document
