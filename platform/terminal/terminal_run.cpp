// The interactive run: the machine runs in slices short enough that the host key and signals are
// seen at once, whatever the program does; the screen is drawn when it waits for a key, the keys
// the terminal has are handed to it, and so on until the run is over.
#include "platform/terminal/terminal_run.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/terminal/colour_pairs.h"
#include "platform/terminal/final_screen.h"
#include "platform/terminal/key_reader.h"
#include "platform/terminal/screen_drawing.h"
#include "platform/terminal/terminal_session.h"

namespace terminal {
namespace {

using clock = std::chrono::steady_clock;

// About 10 ms of the viewer's code: the longest the host key or a signal waits to be seen.
constexpr std::uint64_t slice_instructions = 250'000;
constexpr std::size_t keyboard_buffer_keys = 15;  // what the BIOS keyboard buffer holds
// Keys typed beyond this while the program does not read them are dropped, as a full PC keyboard
// buffer drops them (with a beep).
constexpr std::size_t typed_ahead_limit = 4096;
// A wait for a key wakes this often to look for a signal that came just before it began.
constexpr int key_wait_ms = 100;
// While the program runs without waiting, its screen is shown this often.
constexpr auto running_redraw = std::chrono::milliseconds(100);

std::span<const std::uint8_t> screen_cells(const pc::machine& machine) {
  return machine.memory().subspan(pc::screen_address, pc::screen_rows * pc::screen_columns * 2);
}

class interactive_run {
 public:
  interactive_run(pc::machine& machine, const options& opts, terminal_session& session)
      : machine_(machine),
        session_(session),
        colours_(opts.no_blink),
        screen_(colours_),
        keys_(session.input_fd()) {
    if (colours_.palette() == palette_kind::redefined)
      session_.restore_colours_on_exit(first_redefined_colour, redefined_colours);
    // A service that waits on the host (a printer) asks this every few milliseconds, so the host
    // key and a signal end the run while it waits too.
    machine_.set_stop_check([this] {
      if (terminal_session::signal_caught()) return true;
      if (!pending_end_) pending_end_ = read_input(0);
      return pending_end_.has_value();
    });
  }
  ~interactive_run() { machine_.set_stop_check({}); }
  interactive_run(const interactive_run&) = delete;
  interactive_run& operator=(const interactive_run&) = delete;

  outcome run() {
    auto last_drawn = clock::now();
    for (;;) {
      if (int s = terminal_session::signal_caught()) return {outcome::kind::signalled, 0, s, {}};
      if (pending_end_) return *pending_end_;
      std::optional<pc::run_result> result = machine_.run_slice(slice_instructions);
      if (!result) {
        if (auto end = take_input(0)) return *end;
        if (clock::now() - last_drawn >= running_redraw) {
          draw();
          last_drawn = clock::now();
        }
        continue;
      }
      switch (result->reason) {
        case pc::stop_reason::ended:
          draw();
          return {outcome::kind::ended, result->exit_code, 0, {}};
        case pc::stop_reason::fault:
          draw();
          return {outcome::kind::fault, 0, 0, result->message};
        case pc::stop_reason::stopped:
          continue;  // the stop check's reason is seen at the top of the loop
        case pc::stop_reason::waiting:
          break;
      }
      draw();
      while (machine_.keys_waiting() == 0) {
        if (terminal_session::signal_caught()) break;
        if (auto end = take_input(key_wait_ms)) return *end;
      }
      last_drawn = clock::now();
    }
  }

  palette_kind palette() const { return colours_.palette(); }

 private:
  void draw() {
    screen_.draw(screen_cells(machine_), machine_.cursor_row(), machine_.cursor_column());
  }

  // Reads what the terminal has (waiting up to wait_ms for the first of it) and passes keys on to
  // the keyboard buffer as far as it has room. Returns the end of the run when the input brings
  // one, or brought one while a service waited.
  std::optional<outcome> take_input(int wait_ms) {
    if (pending_end_) return pending_end_;
    if (!typed_.empty()) wait_ms = 0;  // keys typed ahead are there already
    if (auto end = read_input(wait_ms)) return end;
    // Keys typed ahead wait in the keyboard buffer, as on a PC; the program takes them in order.
    while (!typed_.empty() && machine_.keys_waiting() < keyboard_buffer_keys) {
      machine_.push_key(typed_.front());
      typed_.pop_front();
    }
    return std::nullopt;
  }

  // Reads what the terminal has (waiting up to wait_ms for the first of it) into the keys typed
  // ahead. Returns the end of the run when the input brings one.
  std::optional<outcome> read_input(int wait_ms) {
    for (;;) {
      key_input input = keys_.next(wait_ms);
      wait_ms = 0;
      if (input.what == key_input::kind::none) break;
      if (input.what == key_input::kind::host_key)
        return outcome{outcome::kind::host_key, 0, 0, {}};
      if (input.what == key_input::kind::closed) return outcome{outcome::kind::hung_up, 0, 0, {}};
      if (input.what == key_input::kind::resized) draw();
      if (input.what == key_input::kind::key && typed_.size() < typed_ahead_limit)
        typed_.push_back(input.word);
    }
    return std::nullopt;
  }

  pc::machine& machine_;
  terminal_session& session_;
  colour_pairs colours_;
  screen_drawing screen_;
  key_reader keys_;
  std::deque<std::uint16_t> typed_;
  std::optional<outcome> pending_end_;  // the host key or a hang-up, seen while a service waited
};

}  // namespace

outcome run_interactive(pc::machine& machine, const options& opts) {
  std::optional<terminal_session> session;
  try {
    session.emplace(stdout, stdin);
  } catch (const terminal_error& e) {
    return {outcome::kind::no_terminal, 0, 0, e.what()};
  }
  outcome result;
  std::string last_screen;
  try {
    interactive_run run(machine, opts, *session);
    result = run.run();
    // Made while the terminal's description is still loaded; written once it is given back.
    if (result.what != outcome::kind::hung_up)
      last_screen = final_screen_text(screen_cells(machine), run.palette(), opts.no_blink);
  } catch (const std::exception& e) {
    result = {outcome::kind::fault, 0, 0, e.what()};
  }
  session->end();
  std::fwrite(last_screen.data(), 1, last_screen.size(), stdout);
  std::fflush(stdout);
  return result;
}

}  // namespace terminal
