// An Esc that has input straight behind it is the Alt prefix; an Esc alone is the Esc key. ncurses
// has already waited its short Esc delay for a sequence before it hands back a lone Esc.
#include "platform/terminal/key_reader.h"

#include <curses.h>
#include <poll.h>

#include <cerrno>
#include <string>

#include "platform/pc/key_names.h"
#include "platform/terminal/key_translation.h"

namespace terminal {
namespace {

// Codes for the keypad sequences that terminfo leaves unnamed; far above those ncurses numbers
// the extended capabilities with, which start just past KEY_MAX.
constexpr int first_private_code = KEY_MAX + 0x1000;

}  // namespace

key_reader::key_reader(int input_fd) : input_fd_(input_fd) {
  for (std::string_view name : extended_key_capabilities()) {
    std::string n(name);
    const char* sequence = tigetstr(n.data());
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) continue;
    int code = key_defined(sequence);
    if (code > 0)
      if (auto word = pc_key_word_for_capability(name)) extended_[code] = *word;
  }
  int next_code = first_private_code;
  for (const keypad_sequence& k : keypad_sequences()) {
    std::string sequence(k.sequence);
    int code = key_defined(sequence.c_str());
    if (code < 0) continue;  // a prefix of a longer sequence terminfo names: leave that one be
    if (code == 0) {
      while (keybound(next_code, 0) != nullptr) ++next_code;
      code = next_code++;
      if (define_key(sequence.c_str(), code) != OK) continue;
    }
    extended_[code] = k.key.empty() ? std::nullopt : pc::key_named(k.key);
  }
}

key_input key_reader::translate(int status, unsigned code, bool alt) {
  if (status == KEY_CODE_YES) {
    if (code == KEY_RESIZE) return {key_input::kind::resized, 0};
    if (auto it = extended_.find(static_cast<int>(code)); it != extended_.end()) {
      if (alt || !it->second) return {};
      return {key_input::kind::key, *it->second};
    }
  }
  if (status == OK && code == host_key_character) return {key_input::kind::host_key, 0};
  terminal_key key{status == KEY_CODE_YES, static_cast<std::int32_t>(code), alt};
  if (auto word = pc_key_word(key)) return {key_input::kind::key, *word};
  return {};
}

bool key_reader::input_ready(int wait_ms) {
  pollfd p{input_fd_, POLLIN, 0};
  int n = poll(&p, 1, wait_ms);
  if (n <= 0) return false;  // nothing in time, or a signal
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) closed_ = true;
  return true;
}

key_input key_reader::next(int wait_ms) {
  bool polled = false;
  for (;;) {
    // ncurses may hold bytes it has read already, so it is asked before the descriptor is.
    timeout(0);
    wint_t code = 0;
    int status = get_wch(&code);
    if (status == ERR) {
      if (closed_) return {key_input::kind::closed, 0};
      // Polled once even without a wait, so a terminal that hangs up while the program runs is
      // seen too.
      if (polled || !input_ready(wait_ms)) return {};
      polled = true;
      continue;
    }
    bool alt = false;
    if (status == OK && code == 0x1B) {
      wint_t next_code = 0;
      int next_status = get_wch(&next_code);
      bool is_prefix = next_status != ERR && !(next_status == OK && next_code == 0x1B) &&
                       !(next_status == KEY_CODE_YES && next_code == KEY_RESIZE);
      if (is_prefix) {
        alt = true;
        status = next_status;
        code = next_code;
      } else if (next_status == KEY_CODE_YES) {
        ungetch(static_cast<int>(next_code));
      } else if (next_status == OK) {
        unget_wch(static_cast<wchar_t>(next_code));
      }
    }
    key_input input = translate(status, code, alt);
    if (input.what != key_input::kind::none) return input;
    // A key with no PC word: dropped; look at what follows.
  }
}

}  // namespace terminal
