// terminal_latency: how fast `foliant run` answers in a terminal. Runs it on a pseudo-terminal,
// times the start to the end of the first frame and each key to the end of the frame it causes (a
// frame ends when the output goes quiet). A measuring tool that prints figures; no test uses it.
//
//   terminal_latency FOLIANT PROGRAM.EXE [keys per kind]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int kQuietMs = 60;  // no output for this long: the frame is complete

struct child_terminal {
  int master = -1;
  pid_t pid = -1;
};

child_terminal start(const char* foliant, const char* program) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  child_terminal t;
  t.pid = forkpty(&t.master, nullptr, nullptr, &size);
  if (t.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(foliant, foliant, "run", program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return t;
}

// Reads until the output has been quiet for kQuietMs; answers when the last byte came and how
// many bytes came, or the start when none did within the limit.
std::pair<clock_type::time_point, std::size_t> read_frame(int master, clock_type::time_point since,
                                                          int limit_ms) {
  clock_type::time_point last = since;
  std::size_t total = 0;
  char buffer[65536];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    int wait = total == 0 ? limit_ms : kQuietMs;
    if (poll(&p, 1, wait) <= 0) break;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
    last = clock_type::now();
  }
  return {last, total};
}

double ms(clock_type::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void report(const char* what, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  std::printf("%-34s median %7.2f ms   p90 %7.2f ms   max %7.2f ms   (%zu keys)\n", what, v[v.size() / 2],
              v[v.size() * 9 / 10], v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: terminal_latency FOLIANT PROGRAM.EXE [keys per kind]\n");
    return 2;
  }
  int rounds = argc > 3 ? std::atoi(argv[3]) : 40;
  auto started = clock_type::now();
  child_terminal t = start(argv[1], argv[2]);
  if (t.pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  auto [first_frame, first_bytes] = read_frame(t.master, started, 10000);
  if (first_bytes == 0) {
    std::fprintf(stderr, "terminal_latency: %s run %s drew nothing\n", argv[1], argv[2]);
    return 1;
  }
  std::printf("start to first screen               %7.2f ms   (%zu bytes)\n", ms(first_frame - started),
              first_bytes);

  struct kind {
    const char* name;
    const char* forth;
    const char* back;
  };
  const kind kinds[] = {
      {"key to screen, PgDn/PgUp (redraw)", "\x1b[6~", "\x1b[5~"},
      {"key to screen, Down/Up (scroll)", "\x1bOB", "\x1bOA"},
  };
  for (const kind& k : kinds) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
      const char* key = i % 2 == 0 ? k.forth : k.back;
      auto sent = clock_type::now();
      if (write(t.master, key, std::char_traits<char>::length(key)) < 0) break;
      auto [done, bytes] = read_frame(t.master, sent, 2000);
      if (bytes > 0) times.push_back(ms(done - sent));
    }
    report(k.name, times);
  }
  if (write(t.master, "\x1b", 1) < 0) std::perror("write");
  read_frame(t.master, clock_type::now(), 2000);
  int status = 0;
  if (waitpid(t.pid, &status, WNOHANG) == 0) {
    kill(t.pid, SIGTERM);
    waitpid(t.pid, &status, 0);
  }
  return 0;
}
