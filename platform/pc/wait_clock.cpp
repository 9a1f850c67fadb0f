// The host's clock for waits: std::chrono::steady_clock, sleeping in poll(2).
#include "platform/pc/wait_clock.h"

#include <poll.h>

#include <thread>

namespace pc {

namespace {

class steady_wait_clock final : public wait_clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }

  void pause(duration most, int writable_fd) override {
    if (most <= duration::zero()) return;
    if (writable_fd < 0) {
      std::this_thread::sleep_for(most);
      return;
    }
    // Rounded up, so that a wait never wakes just before its end and spins.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(most);
    pollfd p{writable_fd, POLLOUT, 0};
    poll(&p, 1, int(ms.count()));
  }
};

}  // namespace

wait_clock& host_clock() {
  static steady_wait_clock clock;
  return clock;
}

}  // namespace pc
