// The time a service's wait measures and how that time passes. A run waits on the host's steady
// clock; a test of a long bound hands in a clock of its own that moves only when a wait pauses,
// so five seconds of it pass at once and exactly.
#pragma once

#include <chrono>

namespace pc {

class wait_clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;

  virtual ~wait_clock() = default;
  virtual time_point now() = 0;
  // Lets at most `most` pass; less when writable_fd (none: -1) can take bytes sooner.
  virtual void pause(duration most, int writable_fd = -1) = 0;
};

// The host's steady clock, with real sleeps and poll(2); one for the whole process.
wait_clock& host_clock();

}  // namespace pc
