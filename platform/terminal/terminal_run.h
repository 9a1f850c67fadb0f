// Running a loaded program file in a Linux terminal: the 80 x 25 screen on the alternate screen,
// terminal keys as PC key words.
#pragma once

namespace pc {
class machine;
}

namespace terminal {

struct options {
  bool no_blink = false;  // show blinking cells as bright backgrounds instead
};

// Runs the machine until the program ends or faults, drawing the screen whenever it waits for a key
// and when it ends, and handing it the keys typed. The terminal is restored on every way out.
// Returns the process exit status: the program's exit code, 3 after a fault (its message printed
// once the terminal is restored), 2 when standard input and output are no terminal ncurses can
// drive (with a message saying so), 129 when the terminal's input ends. SIGTERM and SIGHUP
// restore the terminal and end the process with 128 + the signal number.
int run_interactive(pc::machine& machine, const options& opts);

}  // namespace terminal
