// How long a service may wait on the host (a printer's command that is slow to read or to end):
// never past the run's own deadline, and not at all once the run is asked to stop. A wait looks at
// the stop question every few milliseconds, so a signal or the host key ends it at once.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/pc/wait_clock.h"

namespace pc {

class service_waits {
 public:
  using clock = std::chrono::steady_clock;
  // Every deadline and every pause of these waits is on `time`, which must outlive them.
  explicit service_waits(wait_clock& time = host_clock()) : time_(&time) {}
  // The longest a wait sleeps before it asks again whether the run should stop.
  static constexpr std::chrono::milliseconds poll_interval{10};

  // The run's time limit (zero for none); the deadline starts now and again at every restart().
  void set_time_limit(std::chrono::milliseconds limit);
  void restart();
  // Asked while waiting and between stretches of a run; true ends the run. None: never.
  void set_stop_check(std::function<bool()> check) { stop_check_ = std::move(check); }

  // The end of a wait that may take `wanted` on its own: now + wanted, or the run's deadline if
  // that comes first.
  clock::time_point end_of_wait(std::chrono::milliseconds wanted) const;
  // Whether the run's deadline has passed or the run was asked to stop. A wait that finds this
  // gives up, and the run then stops: see cut_short.
  bool run_over();
  // Whether a wait gave up because the run was over, since the last restart(); the machine stops
  // the run when it is.
  bool cut_short() const { return cut_short_; }
  // Whether the run was over because it was asked to stop, not because its time ran out.
  bool stop_asked() const { return stop_asked_; }
  bool has_stop_check() const { return static_cast<bool>(stop_check_); }
  bool stop_requested() const { return stop_check_ && stop_check_(); }

  clock::time_point now() const { return time_->now(); }
  // Sleeps until `until`, or less when the run is over first; false when the run is over.
  bool sleep_until(clock::time_point until);
  // Waits one stretch (at most the poll interval, never past `until`) for fd to take bytes.
  void wait_writable(int fd, clock::time_point until);

 private:
  wait_clock* time_;
  std::chrono::milliseconds time_limit_{0};
  std::optional<clock::time_point> deadline_;
  std::function<bool()> stop_check_;
  bool cut_short_ = false;
  bool stop_asked_ = false;
};

}  // namespace pc
