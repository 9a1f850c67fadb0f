// Outputs with POSIX calls: links resolved by hand so that a link that leads nowhere yet still
// gets its file, temporary files beside the final place, and renames as the only step that
// changes what a reader sees.
#include "host_io/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "host_io/input_files.h"
#include "host_io/stop_signals.h"

namespace host_io {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& path, const std::string& what, int error) {
  throw file_error(path.string() + ": " + what + ": " + std::strerror(error), error);
}

[[noreturn]] void fail(const fs::path& path, const std::string& what) {
  throw file_error(path.string() + ": " + what);
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Where an output's bytes go once its links are followed.
struct output_place {
  enum class way { replace, straight_through, standard_output } how = way::replace;
  fs::path given;               // for messages
  fs::path target;              // the file the bytes land in
  std::optional<dev_t> device;  // with inode: the existing regular file at target
  ino_t inode = 0;
  mode_t mode = 0;  // the existing file's permissions and owner, which its replacement keeps
  uid_t owner = 0;
  gid_t group = 0;
  bool named_existed = false;  // the name the user gave (a link counts) was there
};

constexpr int most_links_followed = 40;

output_place place_of(const fs::path& given) {
  output_place place;
  place.given = given;
  if (given == standard_stream) {
    place.how = output_place::way::standard_output;
    return place;
  }
  fs::path current = given;
  struct stat st {};
  for (int links = 0;; ++links) {
    if (lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) fail(given, "cannot look at the output", errno);
      place.target = current;  // a new file, or the place a dangling link names
      return place;
    }
    if (links == 0) place.named_existed = true;
    if (!S_ISLNK(st.st_mode)) break;
    if (links == most_links_followed) fail(given, "cannot follow the link", ELOOP);
    std::error_code error;
    fs::path next = fs::read_symlink(current, error);
    if (error) fail(given, "cannot read the link", error.value());
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  place.target = current;
  if (S_ISDIR(st.st_mode)) fail(given, "is a folder; name the file to write");
  if (S_ISREG(st.st_mode)) {
    place.device = st.st_dev;
    place.inode = st.st_ino;
    place.mode = st.st_mode & 07777;
    place.owner = st.st_uid;
    place.group = st.st_gid;
  } else {
    place.how = output_place::way::straight_through;
  }
  return place;
}

void refuse_inputs(const output_place& place, std::span<const fs::path> inputs) {
  if (!place.device) return;
  for (const fs::path& input : inputs) {
    struct stat st {};
    int got = input == standard_stream ? fstat(STDIN_FILENO, &st) : stat(input.c_str(), &st);
    if (got == 0 && st.st_dev == *place.device && st.st_ino == place.inode) {
      fail(place.given, "is the same file as the input " + input.string() +
                            "; writing it would destroy the input, so name another output");
    }
  }
}

// 0, or what stopped the writing.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    if (wrote == 0) return ENOSPC;
    done += std::size_t(wrote);
  }
  return 0;
}

// A hidden file beside an output, removed unless it is handed on: by the destructor on every
// failure (a member, so a constructor that throws still removes it), and by the signal handler.
class staging_file {
 public:
  staging_file() = default;
  staging_file(const staging_file&) = delete;
  staging_file& operator=(const staging_file&) = delete;
  ~staging_file() { remove(); }

  // mkstemp on the pattern; the descriptor, or -1 with errno.
  int make(std::string pattern) {
    signals_held held;
    int fd = mkstemp(pattern.data());
    if (fd < 0) return -1;
    path_ = std::move(pattern);
    name_.remember(path_.c_str());
    return fd;
  }
  // Another name for an existing file; false with errno when it cannot be made.
  bool link_to(const fs::path& existing, std::string name) {
    signals_held held;
    if (link(existing.c_str(), name.c_str()) != 0) return false;
    path_ = std::move(name);
    name_.remember(path_.c_str());
    return true;
  }
  void remove() {
    if (path_.empty()) return;
    unlink(path_.c_str());
    released();
  }
  // The file now has another name (a rename took it), so nothing is left to remove.
  void released() {
    name_.forget();
    path_.clear();
  }
  const std::string& path() const { return path_; }
  bool exists() const { return !path_.empty(); }

 private:
  std::string path_;
  staging_name name_;
};

// One output on its way: for a file to replace, the complete temporary file beside it.
class staged_output {
 public:
  staged_output(output_place place, std::span<const std::uint8_t> bytes)
      : place_(std::move(place)), bytes_(bytes) {
    if (place_.how != output_place::way::replace) return;
    fs::path folder = place_.target.parent_path();
    int fd =
        temporary_.make((folder / ("." + place_.target.filename().string() + ".XXXXXX")).string());
    if (fd < 0) fail(place_.given, "cannot create a file beside it", errno);
    auto abandon = [&](const std::string& what, int error) {
      close(fd);
      fail(place_.given, what, error);
    };
    // A file that is replaced keeps its permissions, and its owner and group where this process
    // may give them (as root, or its own group), as an editor's save keeps them.
    mode_t mode = 0666 & ~current_umask();
    if (place_.device) {
      mode = place_.mode;
      if (fchown(fd, place_.owner, place_.group) != 0) {
        if (fchown(fd, static_cast<uid_t>(-1), place_.group) != 0) {
        }
      }
    }
    if (fchmod(fd, mode) != 0) abandon("cannot set the file's permissions", errno);
    if (int error = write_all(fd, bytes_)) abandon("cannot write the file", error);
    if (fsync(fd) != 0) abandon("cannot write the file", errno);
    if (close(fd) != 0) fail(place_.given, "cannot write the file", errno);
  }
  staged_output(const staged_output&) = delete;
  staged_output& operator=(const staged_output&) = delete;

  // Checks a second name for the file about to be replaced can be made, so that undo can bring it
  // back; throws when it cannot, before anything is replaced.
  void keep_previous() {
    if (place_.how != output_place::way::replace || !place_.device) return;
    if (backup_.link_to(place_.target, temporary_.path() + ".old")) return;
    // A second name may be refused (protected hard links, a file system without them): a copy
    // serves as well.
    int error = copy_previous();
    if (error != 0)
      fail(place_.given, "cannot keep a copy of the file it replaces until the others are written",
           error);
  }

  void commit() {
    switch (place_.how) {
      case output_place::way::replace:
        if (rename(temporary_.path().c_str(), place_.target.c_str()) != 0) {
          fail(place_.given, "cannot replace the file", errno);
        }
        temporary_.released();
        committed_ = true;
        return;
      case output_place::way::standard_output:
        write_standard_output(bytes_);
        return;
      case output_place::way::straight_through: {
        int fd = open(place_.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) fail(place_.given, "cannot open the output", errno);
        int error = write_all(fd, bytes_);
        close(fd);
        if (error) fail(place_.given, "cannot write the output", error);
        return;
      }
    }
  }

  // Puts back what the place held before commit: the previous file, or no file.
  void undo() {
    if (!committed_) return;
    if (backup_.exists()) {
      if (rename(backup_.path().c_str(), place_.target.c_str()) == 0) backup_.released();
    } else if (!place_.device) {
      unlink(place_.target.c_str());
    }
  }

  const output_place& place() const { return place_; }

 private:
  // 0, or what stopped the copy.
  int copy_previous() {
    int from = open(place_.target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (from < 0) return errno;
    int to = backup_.make(temporary_.path() + ".old.XXXXXX");
    if (to < 0) {
      int error = errno;
      close(from);
      return error;
    }
    int error = 0;
    std::uint8_t buffer[65536];
    for (;;) {
      ssize_t got = read(from, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      if (got <= 0) break;
      if ((error = write_all(to, {buffer, std::size_t(got)})) != 0) break;
    }
    if (error == 0 && fchmod(to, place_.mode) != 0) error = errno;
    if (error == 0 && fsync(to) != 0) error = errno;
    if (close(to) != 0 && error == 0) error = errno;
    close(from);
    if (error != 0) backup_.remove();
    return error;
  }

  output_place place_;
  std::span<const std::uint8_t> bytes_;
  staging_file temporary_;
  staging_file backup_;
  bool committed_ = false;
};

}  // namespace

void write_standard_output(std::span<const std::uint8_t> bytes) {
  if (int error = write_all(STDOUT_FILENO, bytes)) fail("standard output", "cannot write", error);
}

void write_output(const output_file& output, std::span<const fs::path> inputs) {
  output_place place = place_of(output.path);
  refuse_inputs(place, inputs);
  staged_output(std::move(place), output.bytes).commit();
}

void write_outputs_together(std::span<const output_file> outputs, std::span<const fs::path> inputs,
                            bool overwrite) {
  std::vector<output_place> places;
  for (const output_file& output : outputs) {
    places.push_back(place_of(output.path));
    refuse_inputs(places.back(), inputs);
    if (!overwrite && places.back().named_existed) throw output_exists(output.path.string());
    // Two outputs in one file (a link, or the same name twice) would keep only the last.
    for (std::size_t i = 0; i + 1 < places.size(); ++i) {
      const output_place& a = places[i];
      const output_place& b = places.back();
      bool same = a.how == output_place::way::replace && b.how == output_place::way::replace &&
                  ((a.device && b.device && *a.device == *b.device && a.inode == b.inode) ||
                   fs::weakly_canonical(a.target) == fs::weakly_canonical(b.target));
      if (same)
        fail(b.given, "is the same file as " + a.given.string() +
                          ", and each output needs its own file; name another");
    }
  }
  std::vector<std::unique_ptr<staged_output>> staged;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    staged.push_back(std::make_unique<staged_output>(std::move(places[i]), outputs[i].bytes));
  }
  for (auto& output : staged) output->keep_previous();
  // The renames and their undoing are one step for a signal too: it waits for their end.
  signals_held held;
  for (std::size_t i = 0; i < staged.size(); ++i) {
    try {
      staged[i]->commit();
    } catch (const file_error&) {
      for (std::size_t j = 0; j < i; ++j) staged[j]->undo();
      throw;
    }
  }
}

}  // namespace host_io
