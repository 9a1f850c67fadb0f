// The interactive run: the machine runs until it waits for a key, the screen is drawn, the keys the
// terminal has are handed to it, and so on until the program ends or faults.
#include "platform/terminal/terminal_run.h"

#include <cstdio>
#include <exception>

#include "platform/pc/machine.h"
#include "platform/terminal/colour_pairs.h"
#include "platform/terminal/key_reader.h"
#include "platform/terminal/screen_drawing.h"
#include "platform/terminal/terminal_session.h"

namespace terminal {
namespace {

constexpr int fault_status = 3;
constexpr int no_terminal_status = 2;
constexpr int hung_up_status = 128 + 1;    // as for SIGHUP
constexpr std::size_t keys_per_turn = 15;  // what the BIOS keyboard buffer holds

// The terminal went away while the program waited for a key.
struct terminal_closed {};

pc::run_result run_on_terminal(pc::machine& machine, const options& opts,
                               terminal_session& session) {
  colour_pairs colours(opts.no_blink);
  if (colours.palette() == palette_kind::redefined) session.restore_colours_on_exit();
  screen_drawing screen(colours);
  key_reader keys;

  auto draw = [&] {
    screen.draw(
        machine.memory().subspan(pc::screen_address, pc::screen_rows * pc::screen_columns * 2),
        machine.cursor_row(), machine.cursor_column());
  };

  pc::run_result result = machine.run();
  while (result.reason == pc::stop_reason::waiting) {
    draw();
    key_input input = keys.next(true);
    if (input.what == key_input::kind::closed) throw terminal_closed{};
    if (input.what != key_input::kind::key) continue;
    machine.push_key(input.word);
    // Keys typed ahead wait in the keyboard buffer, as on a PC; the program takes them in order.
    for (std::size_t n = 1; n < keys_per_turn; ++n) {
      key_input more = keys.next(false);
      if (more.what != key_input::kind::key) break;
      machine.push_key(more.word);
    }
    result = machine.run();
  }
  draw();
  return result;
}

}  // namespace

int run_interactive(pc::machine& machine, const options& opts) {
  pc::run_result result;
  try {
    terminal_session session(stdout, stdin);
    try {
      result = run_on_terminal(machine, opts, session);
    } catch (const terminal_closed&) {
      session.end();
      std::fprintf(stderr,
                   "foliant run: the terminal's input ended while the program waited for a key\n");
      return hung_up_status;
    } catch (const std::exception& e) {
      session.end();
      std::fprintf(stderr, "foliant run: the program stopped: %s\n", e.what());
      return fault_status;
    }
  } catch (const terminal_error& e) {
    std::fprintf(stderr,
                 "foliant run: %s; for a run without a terminal give --keys SCRIPT and --dump\n",
                 e.what());
    return no_terminal_status;
  }
  if (result.reason == pc::stop_reason::fault) {
    std::fprintf(stderr, "foliant run: the program stopped: %s\n", result.message.c_str());
    return fault_status;
  }
  return result.exit_code;
}

}  // namespace terminal
