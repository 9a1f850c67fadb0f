// Driving the PC from key wait to key wait, counting the work of each step.
#include "bench/emulated_session.h"

#include <chrono>

#include "binary/little_endian.h"

namespace bench {
namespace {

// What the machine has counted since `before`.
work difference(const pc::statistics& before, const pc::statistics& after) {
  work w;
  w.instructions = after.instructions - before.instructions;
  for (const auto& [service, count] : after.calls) {
    auto earlier = before.calls.find(service);
    std::uint64_t delta = count - (earlier == before.calls.end() ? 0 : earlier->second);
    if (delta == 0) continue;
    w.by_service[service] = delta;
    w.calls += delta;
  }
  return w;
}

}  // namespace

emulated_session::emulated_session(std::span<const std::uint8_t> program_file, pc::options opts)
    : machine_(std::move(opts)) {
  machine_.load(program_file);
  pc::statistics before = machine_.stats();
  double seconds = run_to_key_wait();
  start_up_ = difference(before, machine_.stats());
  start_up_.seconds = seconds;
  total_ = start_up_;
}

double emulated_session::run_to_key_wait() {
  auto started = std::chrono::steady_clock::now();
  pc::run_result result = machine_.run();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (result.reason == pc::stop_reason::ended)
    throw run_stopped("the program ended with code " + std::to_string(result.exit_code));
  if (result.reason == pc::stop_reason::fault)
    throw run_stopped("the program faulted: " + result.message);
  return seconds;
}

work emulated_session::press(std::span<const std::uint16_t> keys) {
  pc::statistics before = machine_.stats();
  for (std::uint16_t key : keys) machine_.push_key(key);
  double seconds = run_to_key_wait();
  work w = difference(before, machine_.stats());
  w.seconds = seconds;
  total_.instructions += w.instructions;
  total_.calls += w.calls;
  total_.seconds += seconds;
  ++steps_;
  return w;
}

std::uint16_t emulated_session::word_at(std::uint16_t position) const {
  std::uint32_t at = std::uint32_t(machine_.psp_segment()) * 16 + position;
  return binary::read_word(machine_.memory(), at);
}

}  // namespace bench
