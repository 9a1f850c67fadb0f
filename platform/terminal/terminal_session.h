// The terminal's lifetime: taken over for the alternate screen and raw keys, and given back on
// every way out (the normal end, an exception, exit(), SIGTERM, SIGHUP, SIGINT, SIGQUIT). A signal
// is only noted, so the run can end in order; a second one gives the terminal back and exits.
#pragma once

#include <cstdio>
#include <stdexcept>

struct screen;

namespace terminal {

// The terminal could not be taken over (not a terminal, unknown terminal type).
class terminal_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class terminal_session {
 public:
  // Opens ncurses on the given streams (type nullptr: $TERM): alternate screen, raw mode (Ctrl-C
  // is a key), no echo, CR not turned into LF, keypad keys decoded, a short Esc delay. Throws
  // terminal_error saying what is missing, also for a terminal that cannot place the cursor.
  terminal_session(std::FILE* out, std::FILE* in, const char* type = nullptr);
  ~terminal_session();
  terminal_session(const terminal_session&) = delete;
  terminal_session& operator=(const terminal_session&) = delete;

  // Gives the terminal back now; later calls do nothing.
  void end();

  // Adds the terminal's "original colours" reset to what the restore sends, for a session that
  // redefined `count` colours from `first`. Where the reset is xterm's (OSC 104), it names those
  // colours alone, so the user's own choices for the others stay.
  void restore_colours_on_exit(int first, int count);

  int input_fd() const { return input_fd_; }

  // The signal that asked the run to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT), or 0.
  static int signal_caught();

 private:
  ::screen* screen_ = nullptr;
  int input_fd_ = -1;
};

}  // namespace terminal
