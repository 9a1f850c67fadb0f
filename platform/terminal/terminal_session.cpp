// Raw mode and the alternate screen are set here and nowhere else. The first signal is only noted:
// the run loop sees it between slices and ends in order, printing the last screen. A second one
// means the loop is stuck (a host call that blocks); ncurses' own clean-up cannot run safely in a
// handler, so the bytes that undo the set-up are prepared beforehand and the handler only writes
// them, puts the saved terminal modes back and exits.
#include "platform/terminal/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace terminal {
namespace {

constexpr int esc_delay_ms =
    25;  // long enough for a sequence to arrive whole, short enough to feel at once
constexpr int handled_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The state the signal handler and the exit hook read; written only while no signal can use it.
struct restore_state {
  volatile std::sig_atomic_t active = 0;
  volatile std::sig_atomic_t caught = 0;
  int fd = -1;
  termios modes{};
  bool have_modes = false;
  char bytes[512] = {};
  std::size_t length = 0;
  char colour_reset[128] = {};  // OSC 104 naming the colours redefined, when it replaces "oc"
  std::size_t colour_reset_length = 0;
  struct sigaction previous[std::size(handled_signals)] = {};
};
restore_state g_restore;

void append_capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
  std::size_t n = std::strlen(s);
  if (g_restore.length + n > sizeof g_restore.bytes) return;
  std::memcpy(g_restore.bytes + g_restore.length, s, n);
  g_restore.length += n;
}

void write_restore() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  std::size_t done = 0;
  while (done < g_restore.length) {
    ssize_t n = write(g_restore.fd, g_restore.bytes + done, g_restore.length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (g_restore.have_modes) tcsetattr(g_restore.fd, TCSANOW, &g_restore.modes);
}

extern "C" void on_signal(int signal) {
  if (g_restore.caught == 0) {
    g_restore.caught = signal;
    return;
  }
  write_restore();
  _exit(128 + signal);
}

extern "C" void on_exit_hook() { write_restore(); }

void use_utf8_locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

terminal_session::terminal_session(std::FILE* out, std::FILE* in, const char* type) {
  int out_fd = fileno(out);
  if (!isatty(out_fd) || !isatty(fileno(in)))
    throw terminal_error("needs a terminal on standard input and output");
  use_utf8_locale();

  g_restore.fd = out_fd;
  g_restore.have_modes = tcgetattr(out_fd, &g_restore.modes) == 0;

  // Asked first through setupterm, which gives its memory back: newterm keeps some of its own
  // when it refuses a type.
  int error = 0;
  bool can_address = false;
  if (setupterm(type, out_fd, &error) == OK) {
    const char* cup = tigetstr("cup");
    can_address = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
  }
  if (error == 1 && !can_address) {
    const char* name = type ? type : std::getenv("TERM");
    throw terminal_error(std::string("terminal type \"") + (name ? name : "") +
                         "\" cannot place the cursor, so the screen cannot be shown; set TERM to "
                         "the terminal's type (for example xterm-256color)");
  }
  set_escdelay(esc_delay_ms);
  screen_ = error == 1 ? newterm(type, out, in) : nullptr;
  if (screen_ == nullptr) {
    const char* name = type ? type : std::getenv("TERM");
    if (name == nullptr || *name == '\0')
      throw terminal_error(
          "TERM is not set; set it to the terminal's type (for example xterm-256color)");
    throw terminal_error(std::string("cannot drive terminal type \"") + name +
                         "\"; set TERM to the terminal's type (for example xterm-256color)");
  }
  set_term(screen_);
  input_fd_ = fileno(in);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);

  // CAN first: it breaks off any sequence that a signal cut short.
  g_restore.length = 0;
  g_restore.bytes[g_restore.length++] = 0x18;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) append_capability(name);

  static bool hook_installed = false;
  if (!hook_installed) {
    std::atexit(on_exit_hook);
    hook_installed = true;
  }
  g_restore.caught = 0;
  struct sigaction action {};
  action.sa_handler = on_signal;  // no SA_RESTART: a wait for input ends at the signal
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(handled_signals); ++i)
    sigaction(handled_signals[i], &action, &g_restore.previous[i]);
  g_restore.active = 1;
}

void terminal_session::restore_colours_on_exit(int first, int count) {
  g_restore.active = 0;
  // xterm's "oc" (OSC 104 alone) resets every colour, the user's own choices too. Where it is the
  // terminal's, the session sends OSC 104 naming the colours it redefined instead, on the normal
  // way out and from the signal handler, and ncurses' own copy, which it sends as it ends, is
  // emptied (the string is ncurses' and writable; it cannot grow, only go).
  char* oc = tigetstr("oc");
  g_restore.colour_reset_length = 0;
  if (oc != nullptr && oc != reinterpret_cast<char*>(-1) &&
      (std::strcmp(oc, "\x1b]104\x07") == 0 || std::strcmp(oc, "\x1b]104\x1b\\") == 0)) {
    std::string text = "\x1b]104";
    for (int c = first; c < first + count; ++c) text += ";" + std::to_string(c);
    text += oc + 5;  // the same end, BEL or ST
    if (text.size() <= sizeof g_restore.colour_reset) {
      std::memcpy(g_restore.colour_reset, text.data(), text.size());
      g_restore.colour_reset_length = text.size();
      oc[0] = '\0';
    }
  }
  // The colour reset has to come before leaving the alternate screen; rebuild the tail.
  g_restore.length = 1;
  for (const char* name : {"sgr0", "cnorm", "rmkx"}) append_capability(name);
  if (g_restore.colour_reset_length > 0) {
    if (g_restore.length + g_restore.colour_reset_length <= sizeof g_restore.bytes) {
      std::memcpy(g_restore.bytes + g_restore.length, g_restore.colour_reset,
                  g_restore.colour_reset_length);
      g_restore.length += g_restore.colour_reset_length;
    }
  } else {
    append_capability("oc");
  }
  append_capability("rmcup");
  g_restore.active = 1;
}

void terminal_session::end() {
  if (screen_ == nullptr) return;
  g_restore.active = 0;
  // Before ncurses leaves the alternate screen; everything drawn has been sent by now.
  for (std::size_t done = 0; done < g_restore.colour_reset_length;) {
    ssize_t n =
        write(g_restore.fd, g_restore.colour_reset + done, g_restore.colour_reset_length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  g_restore.colour_reset_length = 0;
  for (std::size_t i = 0; i < std::size(handled_signals); ++i)
    sigaction(handled_signals[i], &g_restore.previous[i], nullptr);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
}

terminal_session::~terminal_session() { end(); }

int terminal_session::signal_caught() { return g_restore.caught; }

}  // namespace terminal
