// foliant run on a pseudo-terminal of 80 x 25. The time of a screen is the time of the last byte
// before the output stays quiet for quiet_ms, so the quiet wait itself is not counted.
#include "bench/terminal_timing.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bench/wall_clock.h"

namespace bench {
namespace {

constexpr int quiet_ms = 60;
constexpr int first_output_limit_ms = 5000;
constexpr char page_down[] = "\x1b[6~";  // what an xterm sends for PgDn
constexpr char escape[] = "\x1b";

struct child_terminal {
  int master = -1;
  pid_t pid = -1;
  bool ended = false;
  int status = 0;
};

child_terminal start(const std::filesystem::path& foliant, const std::filesystem::path& program) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  child_terminal t;
  t.pid = forkpty(&t.master, nullptr, nullptr, &size);
  if (t.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(foliant.c_str(), foliant.c_str(), "run", program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return t;
}

struct screen {
  bool drawn = false;
  double ms = 0;  // from `since` to the last byte
};

// Reads output until it has been quiet for quiet_ms; nothing within `limit_ms` is no screen.
screen read_screen(child_terminal& t, wall_clock::time_point since, int limit_ms) {
  screen s;
  char buffer[65536];
  for (;;) {
    pollfd p{t.master, POLLIN, 0};
    int ready = poll(&p, 1, s.drawn ? quiet_ms : limit_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = read(t.master, buffer, sizeof buffer);
    if (n <= 0) break;  // the child closed the terminal: it has ended
    s.drawn = true;
    s.ms = milliseconds(wall_clock::now() - since);
  }
  return s;
}

// Esc ends the viewer; a child that does not end in time is sent SIGTERM.
void finish(child_terminal& t) {
  if (write(t.master, escape, 1) != 1) kill(t.pid, SIGTERM);
  char buffer[4096];
  for (int waited = 0; waited < 2000; waited += 20) {
    pid_t done = waitpid(t.pid, &t.status, WNOHANG);
    if (done == t.pid) {
      t.ended = true;
      break;
    }
    pollfd p{t.master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && read(t.master, buffer, sizeof buffer) <= 0) usleep(20000);
  }
  if (!t.ended) {
    kill(t.pid, SIGTERM);
    waitpid(t.pid, &t.status, 0);
  }
  close(t.master);
}

std::string exit_problem(int status) {
  if (WIFEXITED(status))
    return "foliant run ended with status " + std::to_string(WEXITSTATUS(status));
  return "foliant run was ended by signal " + std::to_string(WTERMSIG(status));
}

nlohmann::json timed(double value, std::size_t samples, double slowest) {
  return {{"value", value}, {"unit", "ms"}, {"samples", samples}, {"largest", slowest}};
}

}  // namespace

section terminal_section(const terminal_inputs& in) {
  section s{
      "terminal",
      "Terminal (foliant run on an 80 x 25 pseudo-terminal, wall time)",
      {{"value", "median", 2}, {"largest", "largest", 2}, {"unit", "unit"}, {"samples", "samples"}},
      {}};
  const char* first_label = "start to first screen";
  const char* key_label = "PgDn to updated screen";
  auto not_available = [&](const std::string& why) {
    s.rows.push_back({"start_to_screen", first_label, nullptr, why});
    s.rows.push_back({"key_to_screen", key_label, nullptr, why});
    return s;
  };
  if (!in.foliant) return not_available(in.foliant_problem);
  if (!in.guide) return not_available("no guide program file");

  std::vector<double> firsts, keys;
  for (int round = 0; round < in.starts; ++round) {
    auto started = wall_clock::now();
    child_terminal t = start(*in.foliant, *in.guide);
    if (t.pid < 0) return not_available("forkpty failed");
    screen first = read_screen(t, started, first_output_limit_ms);
    pid_t gone = waitpid(t.pid, &t.status, WNOHANG);
    if (gone == t.pid) {
      close(t.master);
      return not_available("the terminal front end is not ready: " + exit_problem(t.status));
    }
    if (!first.drawn) {
      finish(t);
      return not_available("the terminal front end drew nothing");
    }
    firsts.push_back(first.ms);
    // The keys once, in the first run: each PgDn brings a new page while there are pages.
    for (int k = 0; round == 0 && k < in.keys; ++k) {
      auto sent = wall_clock::now();
      if (write(t.master, page_down, sizeof page_down - 1) < 0) break;
      screen after = read_screen(t, sent, 2000);
      if (after.drawn) keys.push_back(after.ms);
    }
    finish(t);
  }
  s.rows.push_back({"start_to_screen", first_label,
                    timed(median(firsts), firsts.size(), largest(firsts)),
                    "fork to the first screen's last byte"});
  if (keys.empty())
    s.rows.push_back({"key_to_screen", key_label, nullptr, "no screen came after PgDn"});
  else
    s.rows.push_back({"key_to_screen", key_label, timed(median(keys), keys.size(), largest(keys)),
                      "write of the key to the new page's last byte"});
  return s;
}

}  // namespace bench
