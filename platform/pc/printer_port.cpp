// Printer ports delivering to a host file or a shell command.
#include "platform/pc/printer_port.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace pc {

namespace {

// Writes everything to fd. A command that has ended must not take the host process down with
// SIGPIPE, so the signal is held back for this thread and a pending one of our making discarded.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  sigset_t pending_before;
  sigpending(&pending_before);
  bool already_pending = sigismember(&pending_before, SIGPIPE) == 1;

  bool ok = true;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }

  if (!ok && !already_pending) {
    timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

}  // namespace

printer_port::printer_port(std::string target) : target_(std::move(target)) {}

printer_port::~printer_port() {
  if (pipe_) {
    pclose(pipe_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool printer_port::connect() {
  if (target_.front() == '|') {
    pipe_ = popen(target_.c_str() + 1, "we");
    if (!pipe_) return false;
    fd_ = fileno(pipe_);
  } else {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  }
  return fd_ >= 0;
}

bool printer_port::write(std::span<const std::uint8_t> bytes) {
  if (target_.empty() || bytes.empty()) return true;
  if (failed_) return false;
  if (fd_ < 0 && !connect()) {
    failed_ = true;
    return false;
  }
  if (!write_all(fd_, bytes)) failed_ = true;
  return !failed_;
}

}  // namespace pc
