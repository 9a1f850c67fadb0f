// Terminal keys as PC key words (scan code high, character low), the way the BIOS read-key service
// returns them. A key the PC keyboard cannot produce through that service gives none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace terminal {

// What the terminal reported for one key press: a character, or an ncurses function-key code
// (KEY_LEFT, KEY_F(1), ...). alt is set when an Esc came straight before it (the way terminals
// send Alt).
struct terminal_key {
  bool function_key = false;
  std::int32_t code = 0;  // a Unicode character, or a KEY_* code
  bool alt = false;
};

std::optional<std::uint16_t> pc_key_word(const terminal_key& key);

// Keys that terminfo names only as extended capabilities (Ctrl and Shift forms of the editing
// keys, "kLFT5" and so on) have key codes that ncurses hands out at run time; this gives the key
// word for such a capability name, or none for names that have no word.
std::optional<std::uint16_t> pc_key_word_for_capability(std::string_view name);

// The extended capability names pc_key_word_for_capability knows, for resolving their codes.
std::span<const std::string_view> extended_key_capabilities();

// A byte sequence a terminal sends for a keypad key that terminfo seldom names: the keys of the
// keypad's application mode, which are its digit keys with Num Lock on, and keypad 5 with Num Lock
// off. key is the PC key name, empty for a key the read-key service never returns.
struct keypad_sequence {
  std::string_view sequence;
  std::string_view key;
};
std::span<const keypad_sequence> keypad_sequences();

// The character of the host key: Ctrl+], which the program never sees; it ends the run at once.
inline constexpr char32_t host_key_character = 0x1D;

}  // namespace terminal
