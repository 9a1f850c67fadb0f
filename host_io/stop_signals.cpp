// The handler touches only what it may: a fixed table of names, written before it is marked in use,
// unlink, and re-raising the signal with its default action.
#include "host_io/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace host_io {
namespace {

constexpr int stop_signals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int staging_slots = 8;  // the most outputs one command stages at once is two
constexpr std::size_t longest_name = 4096;

struct slot {
  std::atomic<bool> in_use{false};
  char path[longest_name] = {};
};
slot g_slots[staging_slots];
volatile sig_atomic_t g_caught = 0;
std::atomic<int> g_in_order{0};

void remove_staging_files() {
  for (slot& s : g_slots)
    if (s.in_use.load()) unlink(s.path);
}

extern "C" void on_stop_signal(int signal) {
  bool first = g_caught == 0;
  if (first) g_caught = signal;
  if (first && g_in_order.load() > 0) return;
  remove_staging_files();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal);
  _exit(128 + signal);
}

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : stop_signals) sigaddset(&set, s);
  return set;
}

}  // namespace

void install_stop_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;  // no SA_RESTART: a wait ends at the signal
  action.sa_mask = stop_set();         // one handler at a time
  for (int s : stop_signals) {
    // A signal the user's shell told us to ignore (nohup) stays ignored.
    struct sigaction previous {};
    sigaction(s, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) sigaction(s, &action, nullptr);
  }
}

int stop_signal() { return g_caught; }

stop_in_order::stop_in_order() { ++g_in_order; }

stop_in_order::~stop_in_order() { --g_in_order; }

void staging_name::remember(const char* path) {
  forget();
  std::size_t length = std::strlen(path);
  if (length >= longest_name) return;
  for (int i = 0; i < staging_slots; ++i) {
    if (g_slots[i].in_use.load()) continue;
    std::memcpy(g_slots[i].path, path, length + 1);
    g_slots[i].in_use.store(true);
    slot_ = i;
    return;
  }
}

void staging_name::forget() {
  if (slot_ < 0) return;
  g_slots[slot_].in_use.store(false);
  slot_ = -1;
}

signals_held::signals_held() {
  static_assert(sizeof previous_ >= sizeof(sigset_t));
  sigset_t set = stop_set();
  pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(previous_));
}

signals_held::~signals_held() {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(previous_), nullptr);
}

}  // namespace host_io
