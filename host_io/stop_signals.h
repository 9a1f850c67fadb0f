// SIGTERM, SIGINT and SIGHUP for a command that writes files: a half-written staging file is
// removed whatever the moment the signal comes, and a run that asks for it sees the first signal
// as a request to stop in order.
#pragma once

namespace host_io {

// Installs the handlers, once for the process. Until then a signal ends the process with no
// clean-up. While no stop_in_order is alive, a signal removes the staging files and ends the
// process, as the signal would have.
void install_stop_signals();

// The first of the signals that came, or 0.
int stop_signal();

// While one is alive, the first signal is only noted (stop_signal() says which) for the owner to
// end in order; a second one ends the process as above.
class stop_in_order {
 public:
  stop_in_order();
  ~stop_in_order();
  stop_in_order(const stop_in_order&) = delete;
  stop_in_order& operator=(const stop_in_order&) = delete;
};

// A staging file that a signal must remove. A name too long to keep is not kept; the file is then
// left behind only if a signal comes while it exists.
class staging_name {
 public:
  staging_name() = default;
  ~staging_name() { forget(); }
  staging_name(const staging_name&) = delete;
  staging_name& operator=(const staging_name&) = delete;

  // Call with the stop signals blocked (see signals_held), between making the file and the end
  // of the hold, so that no signal falls between the two.
  void remember(const char* path);
  void forget();

 private:
  int slot_ = -1;
};

// Holds the stop signals back for its lifetime; they arrive when it ends.
class signals_held {
 public:
  signals_held();
  ~signals_held();
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;

 private:
  unsigned long long previous_[16];  // a sigset_t's room, without the header
};

}  // namespace host_io
