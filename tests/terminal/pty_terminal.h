// A pseudo-terminal for tests: ncurses runs on its slave side as on a real terminal, the test
// types bytes into the master side, and whatever ncurses writes is drained so it never blocks.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "platform/terminal/terminal_session.h"

namespace terminal_test {

class pty_terminal {
 public:
  explicit pty_terminal(const char* type, int columns = 80, int rows = 25) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty failed");
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    drain_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) > 0 && read(master_, buffer, sizeof buffer) <= 0) break;
      }
    });
    session_ = std::make_unique<terminal::terminal_session>(out_, in_, type);
  }

  ~pty_terminal() {
    session_.reset();
    stop_drain();
    std::fclose(out_);
    std::fclose(in_);
    close(slave_);
    if (master_ >= 0) close(master_);
  }

  // The terminal goes away, as when its window is closed: reads on the slave side fail.
  void hang_up() {
    stop_drain();
    close(master_);
    master_ = -1;
  }

  // Bytes as the terminal would send them for keys pressed.
  void type(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("write to the pseudo-terminal failed");
  }

  terminal::terminal_session& session() { return *session_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  void stop_drain() {
    stop_ = true;
    if (drain_.joinable()) drain_.join();
  }

  std::atomic<bool> stop_{false};
  std::thread drain_;
  std::unique_ptr<terminal::terminal_session> session_;
};

}  // namespace terminal_test
