// foliant run: runs a program file on our PC, in the terminal or headless with a key script and a
// screen dump.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "host_io/input_files.h"
#include "host_io/output_files.h"
#include "host_io/stop_signals.h"
#include "platform/pc/key_script.h"
#include "platform/pc/machine.h"
#include "platform/terminal/terminal_run.h"
#include "screens/screen_formats.h"

namespace cli {
namespace {

// A budget a person would type: up to a million million instructions, hours of emulated work.
constexpr std::uint64_t largest_budget = 1'000'000'000'000;

constexpr int status_hung_up = 128 + 1;   // as for SIGHUP
constexpr int status_host_key = 128 + 2;  // as for an interrupt by the reader (SIGINT)
constexpr double default_time_limit_seconds = 10;
constexpr double largest_time_limit_seconds = 86400;  // a day; 0 turns the limit off

// A number of seconds from 0 to a day, named as a person would type the bound.
const CLI::Validator time_limit_range(
    [](std::string& text) -> std::string {
      try {
        std::size_t used = 0;
        double seconds = std::stod(text, &used);
        if (used == text.size() && seconds >= 0 && seconds <= largest_time_limit_seconds) return "";
      } catch (const std::exception&) {
      }
      return "give seconds from 0 to 86400, 0 for no limit";
    },
    "", "");

struct run_options {
  std::string file;
  std::string keys;
  std::string keys_file;
  bool has_keys = false;
  std::string dump;
  std::string output;
  screens::picture_options picture;
  std::string drive = ".";
  std::vector<std::string> printers;
  std::uint64_t budget = pc::options{}.instruction_budget;
  bool no_blink = false;
  std::string cpu = "386";
  bool kind_services = false;
  bool long_names = false;
  double time_limit = -1;  // seconds; below zero: the default of the mode
  std::uint64_t scramble_seed = pc::options{}.scramble_seed;
};

// "LPT1=target" (or PRN=target) into the machine's printer table; false for anything else.
bool set_printer(const std::string& assignment, pc::options& opts) {
  auto equals = assignment.find('=');
  if (equals == std::string::npos) return false;
  std::string port = assignment.substr(0, equals);
  for (char& c : port) c = char(std::toupper(static_cast<unsigned char>(c)));
  int index = -1;
  if (port == "PRN" || port == "LPT1") index = 0;
  if (port == "LPT2") index = 1;
  if (port == "LPT3") index = 2;
  if (index < 0) return false;
  opts.printers[index] = assignment.substr(equals + 1);
  return true;
}

// Lines and columns from 1, as an editor shows them.
std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset) {
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return {line, offset - line_start + 1};
}

// Every file the run reads or appends to, which its dump must never replace: the program file,
// the key script, the printers' files.
std::vector<std::filesystem::path> run_inputs(const run_options& o, const pc::options& opts) {
  std::vector<std::filesystem::path> inputs{o.file};
  if (!o.keys_file.empty()) inputs.push_back(o.keys_file);
  for (std::size_t port = 0; port < opts.printers.size(); ++port) {
    const std::string& target = opts.printers[port];
    if (target.empty())
      inputs.push_back(opts.drive / ("LPT" + std::to_string(port + 1) + ".OUT"));
    else if (target.front() != '|')
      inputs.push_back(target);
  }
  return inputs;
}

// Closes what the program left open (a printer command then ends) and prints the warnings of
// the run: printer ports that went off line or whose command ended badly.
void report_warnings(pc::machine& machine) {
  machine.close_files();
  for (const std::string& warning : machine.take_warnings())
    std::cerr << "foliant run: " << warning << "\n";
}

// Messages for the end of a run in the terminal, written once the terminal is given back.
int report(const terminal::outcome& outcome, const CLI::App& command) {
  using kind = terminal::outcome::kind;
  switch (outcome.what) {
    case kind::ended:
      return outcome.exit_code;
    case kind::fault:
      std::cerr << "foliant run: the program stopped: " << outcome.message << "\n";
      return status_fault;
    case kind::no_terminal:
      return report_usage_error(command, "foliant run: " + outcome.message +
                                             "; for a run without a terminal give --keys SCRIPT "
                                             "and --dump\n");
    case kind::hung_up:
      std::cerr << "foliant run: the terminal went away (its input ended)\n";
      return status_hung_up;
    case kind::host_key:
      std::cerr << "foliant run: ended by Ctrl+]\n";
      return status_host_key;
    case kind::signalled:
      return 128 + outcome.signal;
  }
  return status_fault;
}

int run(const run_options& o, const CLI::App& command) {
  auto usage_error = [&](const std::string& message) {
    return report_usage_error(command, message + "\n");
  };
  if (o.file == host_io::standard_stream && o.keys_file == host_io::standard_stream)
    return usage_error(
        "foliant run: standard input is named twice, as the program file and as --keys-file; "
        "give a file for one of them");
  // A picture is no text for a terminal: it goes there only when --output - asks for it.
  if (o.dump == "png" && o.output.empty() && isatty(STDOUT_FILENO))
    return usage_error(
        "foliant run: --dump png: standard output is a terminal; give --output FILE.png, or "
        "--output - to write the picture there all the same");
  pc::options opts;
  opts.drive = o.drive;
  opts.instruction_budget = o.budget;
  opts.cpu = *pc::cpu_model_named(o.cpu);  // the option's check admits only the known names
  opts.strict_services = !o.kind_services;
  opts.long_names = o.long_names;
  // Headless, nobody is there to stop a slow program; in the terminal the user is.
  bool headless = o.has_keys || !o.dump.empty();
  double seconds = o.time_limit >= 0 ? o.time_limit : headless ? default_time_limit_seconds : 0;
  opts.time_limit = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  opts.scramble_seed = o.scramble_seed;
  for (const auto& p : o.printers) {
    if (!set_printer(p, opts))
      return usage_error("foliant run: --printer " + p +
                         ": give LPT1=TARGET, LPT2=TARGET or LPT3=TARGET (a host file, or "
                         "|command)");
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(o.drive, ec)) {
    return usage_error("foliant run: --drive " + o.drive +
                       ": no such folder; give the folder that holds the DOS files");
  }

  screens::picture_options picture = o.picture;
  picture.no_blink = o.no_blink;
  std::vector<std::uint16_t> keys;
  if (!o.keys_file.empty()) {
    std::string script;
    try {
      auto bytes = host_io::read_whole_file(o.keys_file, host_io::key_script_input);
      script.assign(bytes.begin(), bytes.end());
      keys = pc::parse_key_script(script);
    } catch (const host_io::file_error& e) {
      std::cerr << "foliant run: --keys-file: " << e.what() << "\n";
      return status_document_error;
    } catch (const pc::key_script_error& e) {
      auto [line, column] = line_and_column(script, e.offset);
      return usage_error((o.keys_file == "-" ? "standard input" : o.keys_file) + ":" +
                         std::to_string(line) + ":" + std::to_string(column) + ": " + e.reason);
    }
  } else if (o.has_keys) {
    try {
      keys = pc::parse_key_script(o.keys);
    } catch (const pc::key_script_error& e) {
      return usage_error(std::string("foliant run: --keys: ") + e.what());
    }
  }

  std::vector<std::uint8_t> bytes;
  try {
    bytes = host_io::read_whole_file(o.file, host_io::program_file_input);
  } catch (const host_io::file_error& e) {
    std::cerr << e.what() << "\n";
    return status_document_error;
  }

  pc::machine machine(opts);
  try {
    machine.load(bytes);
  } catch (const pc::load_error& e) {
    std::cerr << o.file << ": cannot load: " << e.what() << "\n";
    return status_document_error;
  }

  if (!o.has_keys && o.dump.empty() && o.output.empty()) {
    terminal::options topts;
    topts.no_blink = o.no_blink;
    terminal::outcome outcome = terminal::run_interactive(machine, topts);
    report_warnings(machine);
    return report(outcome, command);
  }

  for (std::uint16_t key : keys) machine.push_key(key);
  pc::run_result result;
  {
    // A signal ends the run in order: a printer's wait gives up, its command is stopped, and no
    // dump is written.
    host_io::stop_in_order in_order;
    machine.set_stop_check([] { return host_io::stop_signal() != 0; });
    result = machine.run();
    report_warnings(machine);
  }
  if (int s = host_io::stop_signal()) {
    std::cerr << "foliant run: ended by signal " << s << " (" << strsignal(s) << ")\n";
    return 128 + s;
  }

  std::string dump = screens::dump_screen(o.dump, machine, result, picture);
  try {
    std::span<const std::uint8_t> dump_bytes{reinterpret_cast<const std::uint8_t*>(dump.data()),
                                             dump.size()};
    if (o.output.empty() || o.output == host_io::standard_stream) {
      host_io::write_standard_output(dump_bytes);
    } else {
      host_io::write_output({o.output, dump_bytes}, run_inputs(o, opts));
    }
  } catch (const host_io::file_error& e) {
    std::cerr << e.what() << e.place_advice() << "\n";
    return status_document_error;
  }

  switch (result.reason) {
    case pc::stop_reason::ended:
      return result.exit_code;
    case pc::stop_reason::waiting:
      return 0;
    case pc::stop_reason::fault:
    case pc::stop_reason::stopped:  // only a signal stops a headless run, and it returned above
      std::cerr << o.file << ": " << result.message << "\n";
      return status_fault;
  }
  return status_fault;
}

}  // namespace

void add_run_command(CLI::App& app, int& status) {
  auto o = std::make_shared<run_options>();
  CLI::App* cmd = app.add_subcommand("run",
                                     "Run a program file on the built-in PC: in the terminal, or "
                                     "headless with --keys and --dump");
  cmd->add_option("FILE", o->file, "The program file (.EXE)")->type_name("FILE")->required();
  cmd->add_option(
         "--keys", o->keys,
         "Keys to type, separated by blanks: names (Esc Enter PgDn F1 Shift+F1 Ctrl+X Alt+X ...), "
         "single characters, \"quoted text\", key:0xSSCC. Runs headless.")
      ->type_name("SCRIPT")
      ->each([o](const std::string&) { o->has_keys = true; });
  cmd->add_option("--keys-file", o->keys_file,
                  "Read the key script from FILE (- for standard input), written as for --keys, "
                  "over any number of lines. Runs headless.")
      ->type_name("FILE")
      ->excludes("--keys")
      ->each([o](const std::string&) { o->has_keys = true; });
  cmd->add_option("--dump", o->dump,
                  "When the run stops, give the screen as json (default), text, ansi, html or "
                  "png. Runs headless.")
      ->check(CLI::IsMember(screens::format_names()));
  cmd->add_option("--output", o->output, "Write the dump to this file instead of standard output")
      ->type_name("FILE");
  cmd->add_option("--scale", o->picture.scale, "Pixels per font pixel in a png dump (default 1)")
      ->type_name("N")
      ->check(CLI::Range(1, 8));
  cmd->add_flag("--cursor", o->picture.cursor, "Draw the cursor in a png or html dump");
  cmd->add_option("--drive", o->drive, "The host folder that is the program's drive C:")
      ->type_name("DIR");
  cmd->add_option("--printer", o->printers,
                  "Where a printer port goes: LPTn=FILE (appended to) or LPTn=|COMMAND")
      ->type_name("LPTn=TARGET")
      ->default_str("");
  cmd->add_option("--budget", o->budget,
                  "Instructions the program may run between two key reads before the run stops "
                  "as a hang, 1 to " +
                      std::to_string(largest_budget))
      ->type_name("N")
      ->check(CLI::Range(std::uint64_t{1}, largest_budget).description(""));
  cmd->add_option("--time-limit", o->time_limit,
                  "Seconds the program may take between two key reads before the run stops as a "
                  "hang; 0 for none (default: 10 headless, none in the terminal)")
      ->type_name("SECONDS")
      ->check(time_limit_range)
      // The default depends on where the program runs, which the description says.
      ->default_str("");
  cmd->add_flag("--long-names", o->long_names,
                "DOS file names keep their length, case and dots as typed, where DOS makes "
                "upper-case 8.3 names of them (LongFileName.Text becomes LONGFILE.TEX)");
  cmd->add_option("--cpu", o->cpu,
                  "The processor the program finds: 8086, 286 or 386, as the FLAGS bits 12 to 15 "
                  "show it and in the instructions it refuses")
      ->type_name("8086|286|386")
      ->check(CLI::IsMember({"8086", "286", "386"}));
  cmd->add_flag("--kind-services", o->kind_services,
                "BIOS and DOS services keep every register they do not answer in, where by default "
                "they change what their manuals do not promise to keep");
  cmd->add_option("--scramble-seed", o->scramble_seed,
                  "Seed of the values that services leave in registers they need not keep")
      ->type_name("N");
  cmd->add_flag("--no-blink", o->no_blink,
                "Show blinking cells as bright backgrounds, in the terminal and the dumps");
  cmd->callback([o, &status, cmd] { status = run(*o, *cmd); });
}

}  // namespace cli
