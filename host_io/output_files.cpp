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

namespace host_io {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& path, const std::string& what, int error) {
  throw file_error(path.string() + ": " + what + ": " + std::strerror(error));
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

// One output on its way: for a file to replace, the complete temporary file beside it.
class staged_output {
 public:
  staged_output(output_place place, std::span<const std::uint8_t> bytes)
      : place_(std::move(place)), bytes_(bytes) {
    if (place_.how != output_place::way::replace) return;
    fs::path folder = place_.target.parent_path();
    temporary_ = (folder / ("." + place_.target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(temporary_.data());
    if (fd < 0) {
      temporary_.clear();
      fail(place_.given, "cannot create a file beside it", errno);
    }
    auto abandon = [&](const std::string& what, int error) {
      close(fd);
      fail(place_.given, what, error);
    };
    if (fchmod(fd, 0666 & ~current_umask()) != 0) {
      abandon("cannot set the file's permissions", errno);
    }
    if (int error = write_all(fd, bytes_)) abandon("cannot write the file", error);
    if (fsync(fd) != 0) abandon("cannot write the file", errno);
    if (close(fd) != 0) fail(place_.given, "cannot write the file", errno);
  }
  staged_output(const staged_output&) = delete;
  staged_output& operator=(const staged_output&) = delete;
  ~staged_output() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    if (!backup_.empty()) unlink(backup_.c_str());
  }

  // Keeps a second name for the file about to be replaced, so that undo can bring it back.
  void keep_previous() {
    if (place_.how != output_place::way::replace || !place_.device) return;
    std::string name = temporary_ + ".old";
    if (link(place_.target.c_str(), name.c_str()) == 0) backup_ = name;
  }

  void commit() {
    switch (place_.how) {
      case output_place::way::replace:
        if (rename(temporary_.c_str(), place_.target.c_str()) != 0) {
          fail(place_.given, "cannot replace the file", errno);
        }
        temporary_.clear();
        committed_ = true;
        return;
      case output_place::way::standard_output:
        if (int error = write_all(STDOUT_FILENO, bytes_)) {
          fail("standard output", "cannot write", error);
        }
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
    if (!backup_.empty()) {
      if (rename(backup_.c_str(), place_.target.c_str()) == 0) backup_.clear();
    } else if (!place_.device) {
      unlink(place_.target.c_str());
    }
  }

  const output_place& place() const { return place_; }

 private:
  output_place place_;
  std::span<const std::uint8_t> bytes_;
  std::string temporary_;
  std::string backup_;
  bool committed_ = false;
};

}  // namespace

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
  }
  std::vector<std::unique_ptr<staged_output>> staged;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    staged.push_back(std::make_unique<staged_output>(std::move(places[i]), outputs[i].bytes));
  }
  for (auto& output : staged) output->keep_previous();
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
