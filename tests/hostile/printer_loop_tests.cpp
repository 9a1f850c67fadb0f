// A program that reopens a printer for ever, each round starting a command that may never read or
// never end: the run's bounds (its time limit, a request to stop, a signal) end it at once all the
// same, the command is stopped with it, and its failures leave one warning, however often they
// happen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/printer_warnings.h"
#include "tests/hostile/hostile_run.h"

namespace hostile {
namespace {

namespace fs = std::filesystem;
using clock = std::chrono::steady_clock;

// Longer than any bound here, so that a bound that does not hold inside a printer's wait shows as
// a run that outlasts half of it.
constexpr std::chrono::milliseconds printer_wait{30'000};

std::string text_of(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The commands a printer started, as the pids they wrote, that are still running.
std::vector<int> still_running(const fs::path& pids) {
  std::vector<int> running;
  std::ifstream in(pids);
  for (int pid; in >> pid;)
    if (kill(pid, 0) == 0) running.push_back(pid);
  return running;
}

// Each command notes its pid, then stays: "sleep" never reads, "cat" reads everything and then
// does not end.
std::string command_that(const std::string& behaviour, const fs::path& pids) {
  std::string stays = behaviour == "sleep" ? "exec sleep 100" : "cat > /dev/null; exec sleep 100";
  return "|echo $$ >> '" + pids.string() + "'; " + stays;
}

struct bound_case {
  const char* name;
  const char* command;  // sleep or cat
  std::chrono::milliseconds time_limit;
  bool stop_when_started;  // the stop check answers true once a command has started
  pc::stop_reason reason;
  const char* message;
};

// The bounds of a run, against a printer wait that would take far longer on its own.
TEST(printer_loop, every_bound_of_the_run_holds_while_a_printer_waits) {
  const bound_case cases[] = {
      {"time limit, a command that never reads", "sleep", std::chrono::milliseconds(300), false,
       pc::stop_reason::fault, "time limit of 300 ms spent"},
      {"time limit, a command that reads and never ends", "cat", std::chrono::milliseconds(300),
       false, pc::stop_reason::fault, "time limit of 300 ms spent"},
      {"a stop request, a command that never reads", "sleep", std::chrono::milliseconds(0), true,
       pc::stop_reason::stopped, "stopped by the host"},
      {"a stop request, a command that reads and never ends", "cat", std::chrono::milliseconds(0),
       true, pc::stop_reason::stopped, "stopped by the host"},
  };
  for (const bound_case& c : cases) {
    SCOPED_TRACE(c.name);
    sandbox box;
    const fs::path pids = box.root() / "pids";
    pc::options options;
    options.drive = box.drive();
    options.printers[0] = command_that(c.command, pids);
    options.printer_write_limit = printer_wait;
    options.printer_end_limit = printer_wait;
    options.time_limit = c.time_limit;
    pc::machine m(options);
    if (c.stop_when_started) m.set_stop_check([&] { return fs::exists(pids); });
    m.load(wrap_in_mz(program_image("reopen_printer")));
    const auto started = clock::now();
    pc::run_result result = m.run();
    m.close_files();
    const auto took = clock::now() - started;
    EXPECT_EQ(result.reason, c.reason) << result.message;
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    EXPECT_LT(took, printer_wait / 2) << "the printer's own wait ran its course";
    EXPECT_EQ(still_running(pids), std::vector<int>{}) << "a command outlived the run";
    EXPECT_TRUE(fs::exists(pids)) << "no command ever started";
  }
}

// The port's own file planted as a link: every round's first write fails the same way, and that
// is one warning with the number of rounds.
TEST(printer_loop, a_failure_repeated_is_one_warning_with_its_count) {
  sandbox box;
  std::ofstream(box.root() / "victim") << "keep";
  fs::create_symlink(box.root() / "victim", box.drive() / "LPT1.OUT");
  pc::options options;
  options.drive = box.drive();
  options.instruction_budget = 200'000;
  pc::machine m(options);
  m.load(wrap_in_mz(program_image("reopen_printer")));
  pc::run_result result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::fault) << result.message;
  m.close_files();
  std::vector<std::string> warnings = m.take_warnings();
  // Three writes a round: the rounds that reached their first write.
  const std::uint64_t rounds = (m.stats().calls["int21.40"] + 2) / 3;
  ASSERT_GT(rounds, 1000u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("symbolic link"), std::string::npos) << warnings[0];
  const std::string count = ", " + pc::grouped_number(rounds) + " times";
  EXPECT_TRUE(warnings[0].ends_with(count)) << warnings[0] << " for " << rounds << " rounds";
  EXPECT_EQ(text_of(box.root() / "victim"), "keep");
}

TEST(printer_loop, counts_are_written_in_groups_of_three_digits) {
  const std::pair<std::uint64_t, const char*> rows[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {1240285, "1,240,285"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& [n, text] : rows) EXPECT_EQ(pc::grouped_number(n), text);
}

struct process {
  pid_t pid = -1;
  fs::path err;
};

process start_foliant(const fs::path& folder, const std::vector<std::string>& args) {
  process p;
  p.err = folder / "stderr";
  p.pid = fork();
  if (p.pid == 0) {
    int null = open("/dev/null", O_RDWR);
    int err = open(p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(FOLIANT_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(FOLIANT_PATH, argv.data());
    _exit(127);
  }
  return p;
}

int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// foliant run as a user runs it: each signal, and the time limit, end the printer loop in order
// (a message, the status, the command stopped), far sooner than the printer's own waits of 5 s.
TEST(printer_loop, signals_and_the_time_limit_end_foliant_run_in_order) {
  struct row {
    const char* name;
    int signal;  // 0: none, the time limit ends it
    std::vector<std::string> extra;
    int status;
    const char* message;
  };
  const row rows[] = {
      {"SIGTERM", SIGTERM, {}, 128 + SIGTERM, "ended by signal 15"},
      {"SIGINT", SIGINT, {}, 128 + SIGINT, "ended by signal 2"},
      {"SIGHUP", SIGHUP, {}, 128 + SIGHUP, "ended by signal 1"},
      {"--time-limit 0.3", 0, {"--time-limit", "0.3"}, 3, "time limit of 300 ms spent"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sandbox box;
    const fs::path pids = box.root() / "pids";
    const fs::path program = box.root() / "REOPEN.EXE";
    bytes file = wrap_in_mz(program_image("reopen_printer"));
    std::ofstream(program, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::vector<std::string> args = {"run",       program.string(),
                                     "--keys",    "",
                                     "--dump",    "text",
                                     "--drive",   box.drive().string(),
                                     "--printer", "LPT1=" + command_that("sleep", pids)};
    args.insert(args.end(), r.extra.begin(), r.extra.end());
    process p = start_foliant(box.root(), args);
    // The loop is inside a printer's wait once its first command has started.
    while (!fs::exists(pids) && waitpid(p.pid, nullptr, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto sent = clock::now();
    if (r.signal) kill(p.pid, r.signal);
    int status = wait_status(p.pid);
    const auto took = clock::now() - sent;
    const std::string err = text_of(p.err);
    EXPECT_EQ(status, r.status) << err;
    EXPECT_NE(err.find(r.message), std::string::npos) << err;
    EXPECT_LT(took, std::chrono::milliseconds(2500)) << "a printer's wait held the run";
    EXPECT_EQ(still_running(pids), std::vector<int>{}) << "a command outlived foliant";
  }
}

}  // namespace
}  // namespace hostile
