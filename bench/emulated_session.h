// A program file running on the PC, driven key by key: each step pushes its keys and runs to the
// next key wait, and returns the work done in between as counted by the machine.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace bench {

// The program did not come back to a key wait (it ended or faulted); what() says how.
class run_stopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct work {
  std::uint64_t instructions = 0;
  std::uint64_t calls = 0;  // every BIOS and DOS service called
  std::map<std::string, std::uint64_t> by_service;
  double seconds = 0;  // host wall time of the run
};

class emulated_session {
 public:
  // Loads the file and runs it to its first key wait; throws run_stopped or pc::load_error.
  emulated_session(std::span<const std::uint8_t> program_file, pc::options opts = {});

  const work& start_up() const { return start_up_; }

  // Pushes the keys, runs to the next key wait and returns the difference in the machine's counts.
  work press(std::span<const std::uint16_t> keys);
  work press(std::uint16_t key) { return press(std::span<const std::uint16_t>(&key, 1)); }

  // A word of the program's segment (a view state item, say).
  std::uint16_t word_at(std::uint16_t position) const;

  // Everything the runs have executed so far, start-up included.
  const work& total() const { return total_; }
  std::size_t steps() const { return steps_; }

 private:
  double run_to_key_wait();

  pc::machine machine_;
  work start_up_;
  work total_;
  std::size_t steps_ = 1;
};

}  // namespace bench
