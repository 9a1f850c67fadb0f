// The closed set of terminal keys the PC keyboard knows: ncurses codes and terminfo capability
// names mapped to PC key names, whose words come from the one US keyboard table.
#include "platform/terminal/key_translation.h"

#include <curses.h>

#include <array>
#include <string>
#include <utility>

#include "cp437/cp437.h"
#include "platform/pc/key_names.h"

namespace terminal {
namespace {

// Shift does not change what the grey editing keys give the read-key service.
const std::pair<int, std::string_view> function_keys[] = {
    {KEY_UP, "Up"},       {KEY_DOWN, "Down"},      {KEY_LEFT, "Left"},
    {KEY_RIGHT, "Right"}, {KEY_HOME, "Home"},      {KEY_END, "End"},
    {KEY_PPAGE, "PgUp"},  {KEY_NPAGE, "PgDn"},     {KEY_IC, "Ins"},
    {KEY_DC, "Del"},      {KEY_A1, "Home"},        {KEY_A3, "PgUp"},
    {KEY_C1, "End"},      {KEY_C3, "PgDn"},        {KEY_FIND, "Home"},
    {KEY_SELECT, "End"},  {KEY_SR, "Up"},          {KEY_SF, "Down"},
    {KEY_SLEFT, "Left"},  {KEY_SRIGHT, "Right"},   {KEY_SHOME, "Home"},
    {KEY_SEND, "End"},    {KEY_SPREVIOUS, "PgUp"}, {KEY_SNEXT, "PgDn"},
    {KEY_SIC, "Ins"},     {KEY_SDC, "Del"},        {KEY_BACKSPACE, "Backspace"},
    {KEY_ENTER, "Enter"}, {KEY_BTAB, "Shift+Tab"},
};

// Shift+Up and Shift+Down, and the Ctrl forms of the editing keys that the read-key service has.
constexpr std::array<std::string_view, 8> capability_names = {"kUP",   "kDN",   "kLFT5", "kRIT5",
                                                              "kHOM5", "kEND5", "kPRV5", "kNXT5"};
constexpr std::array<std::string_view, 8> capability_keys = {
    "Up", "Down", "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End", "Ctrl+PgUp", "Ctrl+PgDn"};

// Control bytes that are no Ctrl+letter; the rest go through the keyboard table. Ctrl+] (1Dh) is
// the host key and never reaches this table.
const std::pair<char32_t, std::string_view> control_keys[] = {
    {0x00, "Ctrl+2"}, {0x1C, "Ctrl+\\"},   {0x1E, "Ctrl+6"},
    {0x1F, "Ctrl+-"}, {0x7F, "Backspace"},  // what the Backspace key of most terminals sends
};

// The keypad in application mode (VT100 and xterm): ESC O and a letter per key. Num Lock off turns
// the keys into the editing keys, whose sequences terminfo already names, except keypad 5.
constexpr keypad_sequence keypad_table[] = {
    {"\033Op", "KP0"}, {"\033Oq", "KP1"}, {"\033Or", "KP2"}, {"\033Os", "KP3"},
    {"\033Ot", "KP4"}, {"\033Ou", "KP5"}, {"\033Ov", "KP6"}, {"\033Ow", "KP7"},
    {"\033Ox", "KP8"}, {"\033Oy", "KP9"}, {"\033On", "KP."}, {"\033Oo", "KP/"},
    {"\033Oj", "KP*"}, {"\033Om", "KP-"}, {"\033Ok", "KP+"}, {"\033OM", "KPEnter"},
    {"\033[E", ""},    {"\033OE", ""},    {"\033[G", ""},  // keypad 5, Num Lock off
};

const std::pair<char32_t, std::string_view> alt_control_keys[] = {
    {0x0D, "Alt+Enter"},
    {0x7F, "Alt+Backspace"},
    {0x08, "Alt+Backspace"},
    {0x09, "Alt+Tab"},
};

// xterm's numbering: F13 to F24 are Shift+F1 to F12, F25 on Ctrl, F49 on Alt. F11 and F12 are
// not on the read-key service.
std::optional<std::uint16_t> numbered_function_key(int n, bool alt) {
  auto named = [](const char* modifier, int f) {
    return pc::key_named(modifier + std::string("F") + std::to_string(f));
  };
  if (n >= 1 && n <= 10) return named(alt ? "Alt+" : "", n);
  if (alt) return std::nullopt;
  if (n >= 13 && n <= 22) return named("Shift+", n - 12);
  if (n >= 25 && n <= 34) return named("Ctrl+", n - 24);
  if (n >= 49 && n <= 58) return named("Alt+", n - 48);
  return std::nullopt;
}

template <typename Table, typename Code>
std::optional<std::uint16_t> look_up(const Table& table, Code code) {
  for (const auto& [c, name] : table)
    if (c == code) return pc::key_named(name);
  return std::nullopt;
}

std::optional<std::uint16_t> alt_character(char32_t c) {
  if (c < 0x20 || c == 0x7F) return look_up(alt_control_keys, c);
  if (c > 0x7E) return std::nullopt;
  return pc::key_named(std::string("Alt+") + static_cast<char>(c));
}

}  // namespace

std::optional<std::uint16_t> pc_key_word(const terminal_key& key) {
  if (key.function_key) {
    if (key.code >= KEY_F(1) && key.code <= KEY_F(63))
      return numbered_function_key(key.code - KEY_F0, key.alt);
    if (key.alt) return std::nullopt;
    return look_up(function_keys, key.code);
  }
  char32_t c = static_cast<char32_t>(key.code);
  if (key.alt) return alt_character(c);
  if (c < 0x80) {
    if (auto word = look_up(control_keys, c)) return word;
    return pc::key_for_character(static_cast<char>(c));
  }
  // Anything else arrives as its code page 437 byte with scan code 0, as the Alt+keypad entry of
  // a PC gives it.
  auto byte = cp437::from_unicode(c);
  if (!byte) return std::nullopt;
  return static_cast<std::uint16_t>(*byte);
}

std::optional<std::uint16_t> pc_key_word_for_capability(std::string_view name) {
  for (std::size_t i = 0; i < capability_names.size(); ++i)
    if (capability_names[i] == name) return pc::key_named(capability_keys[i]);
  return std::nullopt;
}

std::span<const std::string_view> extended_key_capabilities() { return capability_names; }

std::span<const keypad_sequence> keypad_sequences() { return keypad_table; }

}  // namespace terminal
