// Printer ports delivering to a host file or a shell command, with non-blocking descriptors so
// that a reader that stops reading costs a bounded time.
#include "platform/pc/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

extern char** environ;

namespace pc {

namespace {

using clock = std::chrono::steady_clock;

// What stopped a write, for the warning; empty when everything was written.
std::string write_all(int fd, std::span<const std::uint8_t> bytes, bool to_command) {
  // A reader that has gone must not take the host process down with SIGPIPE, so the signal is
  // held back for this thread and a pending one of our making discarded.
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  sigset_t pending_before;
  sigpending(&pending_before);
  bool already_pending = sigismember(&pending_before, SIGPIPE) == 1;

  std::string why;
  const clock::time_point deadline = clock::now() + write_time_limit;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
      if (left.count() <= 0) {
        why = "it took no byte for " + std::to_string(write_time_limit.count()) + " seconds";
        break;
      }
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left.count()) + 1);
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

}  // namespace

printer_port::printer_port(std::string target, int drive_folder, std::string default_name,
                           std::string port, std::vector<std::string>& warnings)
    : target_(std::move(target)),
      drive_folder_(drive_folder),
      default_name_(std::move(default_name)),
      port_(std::move(port)),
      warnings_(warnings) {}

printer_port::~printer_port() {
  if (child_ > 0) {
    finish_command();
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
}

void printer_port::warn(const std::string& why) {
  std::string where = target_.empty() ? default_name_ + " in the drive folder" : target_;
  warnings_.push_back(port_ + " (" + where + "): " + why);
}

void printer_port::off_line(const std::string& why) {
  failed_ = true;
  warn(why + "; the program was told the printer is not ready");
}

bool printer_port::connect() {
  if (target_.front() == '|') {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      off_line(std::string("cannot make a pipe: ") + std::strerror(errno));
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipe_signal;
    sigemptyset(&none);
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
    // Its own process group, so that a command that will not end can be stopped whole.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const char* shell_args[] = {"sh", "-c", target_.c_str() + 1, nullptr};
    int error = posix_spawn(&child_, "/bin/sh", &actions, &attributes,
                            const_cast<char* const*>(shell_args), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (error != 0) {
      child_ = -1;
      ::close(ends[1]);
      off_line(std::string("cannot start the shell: ") + std::strerror(error));
      return false;
    }
    fd_ = ends[1];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (target_.empty()) {
    if (drive_folder_ < 0) {
      off_line("the drive folder cannot be opened");
      return false;
    }
    fd_ = ::openat(drive_folder_, default_name_.c_str(), flags | O_NOFOLLOW, 0666);
  } else {
    fd_ = ::open(target_.c_str(), flags, 0666);
  }
  if (fd_ < 0) {
    switch (errno) {
      case ELOOP:
        off_line("it is a symbolic link, and a printer's own file is never written through one");
        break;
      case ENXIO:
        off_line("it is a FIFO that nobody reads");
        break;
      default:
        off_line(std::string("cannot open it: ") + std::strerror(errno));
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
      off_line(refused);
      return false;
    }
  }
  return true;
}

void printer_port::finish_command() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const clock::time_point deadline = clock::now() + command_end_limit;
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child_, &status, WNOHANG)) == 0 && clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(-child_, SIGKILL);
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    if (!failed_) {
      warn("the command had not ended " + std::to_string(command_end_limit.count()) +
           " seconds after its last byte and was stopped; it may not have printed everything");
    }
  } else if (ended == child_ && !failed_ && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    warn("the command ended with status " + std::to_string(WEXITSTATUS(status)) +
         "; it may not have printed everything");
  }
  child_ = -1;
}

bool printer_port::write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return !failed_;
  if (failed_) return false;
  if (fd_ < 0 && !connect()) return false;
  std::string why = write_all(fd_, bytes, child_ > 0);
  if (!why.empty()) off_line(why);
  return !failed_;
}

}  // namespace pc
