// Running a loaded program file in a Linux terminal: the 80 x 25 screen on the alternate screen,
// terminal keys as PC key words, and the last screen left on the normal screen afterwards.
#pragma once

#include <string>

namespace pc {
class machine;
}

namespace terminal {

struct options {
  bool no_blink = false;  // show blinking cells as bright backgrounds instead
};

// How an interactive run ended. The caller reports it; nothing here prints a message.
struct outcome {
  enum class kind {
    ended,        // the program ended with exit_code
    fault,        // the program stopped the PC; message says why and where
    no_terminal,  // standard input and output are no terminal that can show the screen; message
    hung_up,      // the terminal's input ended: it went away
    host_key,     // the reader pressed the host key (Ctrl+])
    signalled,    // SIGTERM, SIGHUP, SIGINT or SIGQUIT arrived; signal holds it
  };
  kind what = kind::ended;
  int exit_code = 0;
  int signal = 0;
  std::string message;
};

// Runs the machine in short slices until the program ends or faults, or the run is ended by the
// host key or a signal, drawing the screen whenever the program waits for a key (and now and then
// while it runs) and handing it the keys typed. The terminal is restored on every way out, and
// then, unless the terminal has gone, the last screen is written to its normal screen.
outcome run_interactive(pc::machine& machine, const options& opts);

}  // namespace terminal
