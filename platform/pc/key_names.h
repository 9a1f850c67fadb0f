// The names of PC keys and the key words a US keyboard gives for them (scan code high, character
// low, as the BIOS read-key service returns them). The one table for key scripts and the terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

// The key that types the character on a US keyboard: printable ASCII (shifted forms with their
// key's scan code), CR as Enter, TAB, BS, ESC, and the control characters 01h..1Ah as Ctrl+letter.
std::optional<std::uint16_t> key_for_character(char character);

// A key by name: Esc Enter Backspace Tab Left Right Up Down Home End PgUp PgDn Ins Del F1..F10,
// the Shift+, Ctrl+ and Alt+ forms a PC BIOS reports (Shift+F1, Ctrl+Left, Alt+X, Ctrl+X, ...),
// Ctrl+Break, the keypad with Num Lock on (KP0..KP9, KP. KP/ KP* KP- KP+ KPEnter), and a single
// character. Names ignore case; a single character does not.
std::optional<std::uint16_t> key_named(std::string_view name);

}  // namespace pc
