// Reading the terminal's keys as PC key words: escape sequences are decoded here, at the edge, and
// nothing past this point sees a terminal byte.
#pragma once

#include <cstdint>
#include <map>

namespace terminal {

struct key_input {
  enum class kind {
    key,      // word holds a PC key word
    resized,  // the terminal changed size
    none,     // nothing waiting (only when not asked to wait)
    closed,   // the terminal's input is gone (hung up, end of file): no key will ever come
  };
  kind what = kind::none;
  std::uint16_t word = 0;
};

class key_reader {
 public:
  // Call once the terminal session is up: learns the codes ncurses gave the extended keys.
  key_reader();

  // The next key the PC keyboard knows, or a resize. With wait, blocks until there is one;
  // without, answers none when no input is waiting. Keys with no PC word are dropped. Answers
  // closed once the input has failed for good.
  key_input next(bool wait);

 private:
  key_input translate(int status, unsigned code, bool alt);

  std::map<int, std::uint16_t> extended_;
};

}  // namespace terminal
