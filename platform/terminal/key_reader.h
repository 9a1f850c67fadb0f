// Reading the terminal's keys as PC key words: escape sequences are decoded here, at the edge, and
// nothing past this point sees a terminal byte.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace terminal {

struct key_input {
  enum class kind {
    key,       // word holds a PC key word
    resized,   // the terminal changed size
    none,      // nothing came within the wait, or a signal cut the wait short
    closed,    // the terminal's input is gone (hung up, end of file): no key will ever come
    host_key,  // Ctrl+], which ends the run; the program never sees it
  };
  kind what = kind::none;
  std::uint16_t word = 0;
};

class key_reader {
 public:
  // Call once the terminal session is up, with the descriptor it reads: learns the codes ncurses
  // gave the extended keys and teaches it the keypad's sequences.
  explicit key_reader(int input_fd);

  // The next key the PC keyboard knows, a resize or the host key. Waits up to wait_ms for one
  // (0: not at all; below 0: until input comes or a signal arrives), then returns none. Keys with
  // no PC word are dropped. Returns closed once the input has failed for good.
  key_input next(int wait_ms);

 private:
  key_input translate(int status, unsigned code, bool alt);
  // Whether input is waiting after up to wait_ms; closed_ is set when the terminal has gone.
  bool input_ready(int wait_ms);

  int input_fd_;
  bool closed_ = false;
  // Key codes ncurses hands out at run time: extended capabilities and the keypad's sequences,
  // each with its key word, or none for a key the program never gets.
  std::map<int, std::optional<std::uint16_t>> extended_;
};

}  // namespace terminal
