// Printer ports delivering to a host file or a shell command, with non-blocking descriptors so
// that a reader that stops reading costs a bounded time.
#include "platform/pc/printer_port.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

extern char** environ;

namespace pc {

namespace {

using clock = std::chrono::steady_clock;

// How much of a command's log a warning quotes.
constexpr std::size_t quoted_lines = 3;
constexpr std::size_t quoted_bytes = 300;

std::string seconds_text(std::chrono::milliseconds ms) {
  char text[32];
  if (ms.count() % 1000 == 0)
    std::snprintf(text, sizeof text, "%lld seconds", static_cast<long long>(ms.count() / 1000));
  else
    std::snprintf(text, sizeof text, "%.3g seconds", ms.count() / 1000.0);
  return text;
}

// An unnamed file for a command's output: gone from the folder at once, gone for good once the
// last descriptor closes.
int open_log() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = std::string(folder) + "/foliant-printer-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

// Lets the bytes of a log through as text in a warning: no control byte, no newline.
std::string printable(std::string_view line) {
  std::string out;
  for (unsigned char c : line) {
    if (c >= 0x20 && c != 0x7F) {
      out.push_back(char(c));
    } else if (c != '\r') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    }
  }
  return out;
}

}  // namespace

printer_port::printer_port(std::string target, int drive_folder, std::string default_name,
                           std::string port, printer_warnings& warnings, printer_limits limits,
                           service_waits* waits)
    : target_(std::move(target)),
      drive_folder_(drive_folder),
      default_name_(std::move(default_name)),
      port_(std::move(port)),
      warnings_(warnings),
      limits_(limits),
      waits_(waits ? *waits : own_waits_) {}

printer_port::~printer_port() {
  if (child_ > 0) {
    finish_command();
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  if (log_ >= 0) ::close(log_);
}

void printer_port::warn(const std::string& kind, const std::string& why) {
  std::string where = target_.empty() ? default_name_ + " in the drive folder" : target_;
  warnings_.add(port_, kind, port_ + " (" + where + "): " + why);
}

void printer_port::off_line(const std::string& kind, const std::string& why) {
  failed_ = true;
  warn(kind, why + "; the program was told the printer is not ready");
}

std::string printer_port::command_said() const {
  if (log_ < 0) return {};
  char buffer[quoted_bytes];
  ssize_t n = pread(log_, buffer, sizeof buffer, 0);
  if (n <= 0) return {};
  std::string_view text(buffer, std::size_t(n));
  std::string quoted;
  std::size_t lines = 0;
  while (!text.empty() && lines < quoted_lines) {
    std::size_t end = text.find('\n');
    std::string line = printable(text.substr(0, end));
    if (!line.empty()) {
      quoted += (lines++ ? " / " : "") + line;
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return quoted.empty() ? std::string() : "; it said: " + quoted;
}

// What stopped a write, for the warning; empty when everything was written.
std::string printer_port::write_all(std::span<const std::uint8_t> bytes) {
  // A reader that has gone must not take the host process down with SIGPIPE, so the signal is
  // held back for this thread and a pending one of our making discarded.
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  sigset_t pending_before;
  sigpending(&pending_before);
  bool already_pending = sigismember(&pending_before, SIGPIPE) == 1;
  const bool to_command = child_ > 0;

  std::string why;
  const clock::time_point deadline = waits_.end_of_wait(limits_.write_limit);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (waits_.run_over()) {
        why = "the run ended while the printer waited";
        break;
      }
      if (waits_.now() >= deadline) {
        why = "it took no byte for " + seconds_text(limits_.write_limit);
        break;
      }
      waits_.wait_writable(fd_, deadline);
      continue;
    }
    if (n < 0 && errno == EPIPE) {
      why = to_command ? "the command no longer reads" : "nobody reads it any more";
    } else {
      why = std::string("cannot write: ") + std::strerror(n < 0 ? errno : ENOSPC);
    }
    break;
  }

  if (!why.empty() && !already_pending) {
    timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return why;
}

bool printer_port::start_command() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    off_line("pipe", std::string("cannot make a pipe: ") + std::strerror(errno));
    return false;
  }
  log_ = open_log();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // Without a log the command still must not write into this process's outputs.
  if (log_ >= 0) {
    posix_spawn_file_actions_adddup2(&actions, log_, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, log_, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Its own process group, so that a command that will not end can be stopped whole.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const char* shell_args[] = {"sh", "-c", target_.c_str() + 1, nullptr};
  int error = posix_spawn(&child_, "/bin/sh", &actions, &attributes,
                          const_cast<char* const*>(shell_args), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  if (error != 0) {
    child_ = -1;
    ::close(ends[1]);
    off_line("start", std::string("cannot start the shell: ") + std::strerror(error));
    return false;
  }
  fd_ = ends[1];
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool printer_port::connect() {
  if (target_.front() == '|') return start_command();

  constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (target_.empty()) {
    if (drive_folder_ < 0) {
      off_line("open", "the drive folder cannot be opened");
      return false;
    }
    fd_ = ::openat(drive_folder_, default_name_.c_str(), flags | O_NOFOLLOW, 0666);
  } else {
    fd_ = ::open(target_.c_str(), flags, 0666);
  }
  if (fd_ < 0) {
    switch (errno) {
      case ELOOP:
        off_line("open",
                 "it is a symbolic link, and a printer's own file is never written through one");
        break;
      case ENXIO:
        off_line("open", "it is a FIFO that nobody reads");
        break;
      default:
        off_line("open", std::string("cannot open it: ") + std::strerror(errno));
    }
    return false;
  }
  if (target_.empty()) {
    struct stat st;
    std::string refused;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      refused = "it is not a regular file";
    } else if (st.st_nlink > 1) {
      refused = "it has other names (hard links), so it is not written";
    }
    if (!refused.empty()) {
      ::close(fd_);
      fd_ = -1;
      off_line("open", refused);
      return false;
    }
  }
  return true;
}

void printer_port::finish_command() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const clock::time_point deadline = waits_.end_of_wait(limits_.end_limit);
  int status = 0;
  pid_t ended = 0;
  bool run_over = false;
  while ((ended = waitpid(child_, &status, WNOHANG)) == 0 && waits_.now() < deadline) {
    if (!waits_.sleep_until(std::min(deadline, waits_.now() + service_waits::poll_interval))) {
      run_over = true;
      break;
    }
  }
  if (ended == 0) {
    kill(-child_, SIGKILL);
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    if (!failed_) {
      if (run_over)
        warn("stopped", "the run ended before the command did, so it was stopped" +
                            std::string("; it may not have printed everything") + command_said());
      else
        warn("stopped", "the command had not ended " + seconds_text(limits_.end_limit) +
                            " after its last byte and was stopped; it may not have printed "
                            "everything" +
                            command_said());
    }
  } else if (ended == child_ && !failed_ && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    warn("status " + std::to_string(WEXITSTATUS(status)),
         "the command ended with status " + std::to_string(WEXITSTATUS(status)) +
             "; it may not have printed everything" + command_said());
  } else if (ended == child_ && !failed_ && WIFSIGNALED(status)) {
    warn("signal", "the command was ended by signal " + std::to_string(WTERMSIG(status)) +
                       "; it may not have printed everything" + command_said());
  }
  child_ = -1;
}

bool printer_port::write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return !failed_;
  if (failed_) return false;
  if (fd_ < 0 && !connect()) return false;
  std::string why = write_all(bytes);
  if (!why.empty()) off_line("write", why + command_said());
  return !failed_;
}

}  // namespace pc
