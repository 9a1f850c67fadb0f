// An Esc that has input straight behind it is the Alt prefix; an Esc alone is the Esc key. ncurses
// has already waited its short Esc delay for a sequence before it hands back a lone Esc.
#include "platform/terminal/key_reader.h"

#include <curses.h>

#include <cerrno>
#include <string>

#include "platform/terminal/key_translation.h"

namespace terminal {

key_reader::key_reader() {
  for (std::string_view name : extended_key_capabilities()) {
    std::string n(name);
    const char* sequence = tigetstr(n.data());
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) continue;
    int code = key_defined(sequence);
    if (code > 0)
      if (auto word = pc_key_word_for_capability(name)) extended_[code] = *word;
  }
}

key_input key_reader::translate(int status, unsigned code, bool alt) {
  if (status == KEY_CODE_YES) {
    if (code == KEY_RESIZE) return {key_input::kind::resized, 0};
    if (auto it = extended_.find(static_cast<int>(code)); it != extended_.end()) {
      if (alt) return {};
      return {key_input::kind::key, it->second};
    }
  }
  terminal_key key{status == KEY_CODE_YES, static_cast<std::int32_t>(code), alt};
  if (auto word = pc_key_word(key)) return {key_input::kind::key, *word};
  return {};
}

key_input key_reader::next(bool wait) {
  timeout(wait ? -1 : 0);
  for (;;) {
    wint_t code = 0;
    errno = 0;
    int status = get_wch(&code);
    if (status == ERR) {
      if (!wait) return {};
      if (errno == EINTR) continue;
      // A blocking read fails only when the input has ended; waiting on would spin for ever.
      return {key_input::kind::closed, 0};
    }
    bool alt = false;
    if (status == OK && code == 0x1B) {
      timeout(0);
      wint_t next_code = 0;
      int next_status = get_wch(&next_code);
      timeout(wait ? -1 : 0);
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
