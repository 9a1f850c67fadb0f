// Waits bounded by the run: the earlier of the wait's own limit and the run's deadline.
#include "platform/pc/service_waits.h"

#include <algorithm>

namespace pc {

void service_waits::set_time_limit(std::chrono::milliseconds limit) {
  time_limit_ = limit;
  restart();
}

void service_waits::restart() {
  deadline_.reset();
  if (time_limit_.count() > 0) deadline_ = time_->now() + time_limit_;
  cut_short_ = false;
  stop_asked_ = false;
}

service_waits::clock::time_point service_waits::end_of_wait(
    std::chrono::milliseconds wanted) const {
  clock::time_point end = time_->now() + wanted;
  return deadline_ ? std::min(end, *deadline_) : end;
}

bool service_waits::run_over() {
  if (stop_asked_ || (stop_check_ && stop_check_())) {
    stop_asked_ = true;
    cut_short_ = true;
    return true;
  }
  if (deadline_ && time_->now() >= *deadline_) {
    cut_short_ = true;
    return true;
  }
  return false;
}

bool service_waits::sleep_until(clock::time_point until) {
  for (;;) {
    if (run_over()) return false;
    clock::time_point now = time_->now();
    if (now >= until) return true;
    time_->pause(std::min<clock::duration>(until - now, poll_interval));
  }
}

void service_waits::wait_writable(int fd, clock::time_point until) {
  clock::time_point now = time_->now();
  if (now < until) time_->pause(std::min<clock::duration>(until - now, poll_interval), fd);
}

}  // namespace pc
