// The BIOS keyboard buffer: key words (scan code high, character low) in the order they were typed.
// The host fills it; int 16h and DOS line input take from it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace pc {

class bios_keyboard {
 public:
  void push(std::uint16_t key) { keys_.push_back(key); }
  std::size_t waiting() const { return keys_.size(); }

  // 00h takes the next key; none means the caller has to wait.
  std::optional<std::uint16_t> take();
  // 01h looks at the next key without taking it.
  std::optional<std::uint16_t> peek() const;
  // DOS empties the buffer on Ctrl-C.
  void flush() { keys_.clear(); }

 private:
  std::deque<std::uint16_t> keys_;
};

}  // namespace pc
