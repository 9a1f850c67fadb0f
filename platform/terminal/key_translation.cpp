// The closed set of terminal keys the PC keyboard knows, as data: function keys by ncurses code,
// extended capabilities by name, characters through the US keyboard table.
#include "platform/terminal/key_translation.h"

#include <curses.h>

#include <array>
#include <utility>

#include "document/cp437.h"
#include "platform/pc/key_names.h"

namespace terminal {
namespace {

constexpr std::uint16_t word(int scan, int character = 0) {
  return static_cast<std::uint16_t>(scan << 8 | character);
}

// Shift does not change what the grey editing keys give the read-key service; Ctrl forms exist
// only for the keys of the original keyboard that had them.
const std::pair<int, std::uint16_t> kFunctionKeys[] = {
    {KEY_UP, word(0x48)},        {KEY_DOWN, word(0x50)},       {KEY_LEFT, word(0x4B)},
    {KEY_RIGHT, word(0x4D)},     {KEY_HOME, word(0x47)},       {KEY_END, word(0x4F)},
    {KEY_PPAGE, word(0x49)},     {KEY_NPAGE, word(0x51)},      {KEY_IC, word(0x52)},
    {KEY_DC, word(0x53)},        {KEY_A1, word(0x47)},         {KEY_A3, word(0x49)},
    {KEY_C1, word(0x4F)},        {KEY_C3, word(0x51)},         {KEY_FIND, word(0x47)},
    {KEY_SELECT, word(0x4F)},    {KEY_SR, word(0x48)},         {KEY_SF, word(0x50)},
    {KEY_SLEFT, word(0x4B)},     {KEY_SRIGHT, word(0x4D)},     {KEY_SHOME, word(0x47)},
    {KEY_SEND, word(0x4F)},      {KEY_SPREVIOUS, word(0x49)},  {KEY_SNEXT, word(0x51)},
    {KEY_SIC, word(0x52)},       {KEY_SDC, word(0x53)},        {KEY_BACKSPACE, word(0x0E, 0x08)},
    {KEY_ENTER, word(0x1C, 0x0D)}, {KEY_BTAB, word(0x0F)},
};

// xterm's numbering: F13 to F24 are Shift+F1 to F12, F25 on Ctrl, F49 on Alt.
std::optional<std::uint16_t> numbered_function_key(int n, bool alt) {
  int scan = 0;
  if (n >= 1 && n <= 10) scan = (alt ? 0x68 : 0x3B) + n - 1;
  else if (alt) return std::nullopt;
  else if (n >= 13 && n <= 22) scan = 0x54 + n - 13;
  else if (n >= 25 && n <= 34) scan = 0x5E + n - 25;
  else if (n >= 49 && n <= 58) scan = 0x68 + n - 49;
  else return std::nullopt;
  return word(scan);
}

// Shift+Up and Shift+Down, and the Ctrl forms of the editing keys that the read-key service has.
constexpr std::array<std::string_view, 8> kCapabilityNames = {
    "kUP", "kDN", "kLFT5", "kRIT5", "kHOM5", "kEND5", "kPRV5", "kNXT5"};
constexpr std::array<std::uint16_t, 8> kCapabilityWords = {
    word(0x48), word(0x50), word(0x73), word(0x74), word(0x77), word(0x75), word(0x84), word(0x76)};

std::optional<std::uint16_t> letter_scan(char lower) {
  auto key = pc::key_word_for_character(lower);
  if (!key) return std::nullopt;
  return static_cast<std::uint16_t>(*key >> 8);
}

std::optional<std::uint16_t> alt_character(char32_t c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') {
    auto scan = letter_scan(static_cast<char>(c));
    if (scan) return word(*scan);
    return std::nullopt;
  }
  if (c >= '1' && c <= '9') return word(0x78 + (c - '1'));
  switch (c) {
    case '0': return word(0x81);
    case '-': return word(0x82);
    case '=': return word(0x83);
    default: return std::nullopt;  // the other Alt forms come only from the enhanced service
  }
}

std::optional<std::uint16_t> control_character(char32_t c) {
  switch (c) {
    case 0x00: return word(0x03);        // Ctrl+2
    case 0x08: return word(0x0E, 0x08);  // Backspace (also what many terminals send for it)
    case 0x09: return word(0x0F, 0x09);  // Tab
    case 0x0D: return word(0x1C, 0x0D);  // Enter
    case 0x1B: return word(0x01, 0x1B);  // Esc
    case 0x1C: return word(0x2B, 0x1C);  // Ctrl+backslash
    case 0x1D: return word(0x1B, 0x1D);  // Ctrl+]
    case 0x1E: return word(0x07, 0x1E);  // Ctrl+6
    case 0x1F: return word(0x0C, 0x1F);  // Ctrl+minus
    case 0x7F: return word(0x0E, 0x08);  // the Backspace key of most terminals
    default: break;
  }
  auto scan = letter_scan(static_cast<char>('a' + c - 1));  // Ctrl+A is 0x01
  if (!scan) return std::nullopt;
  return word(*scan, static_cast<int>(c));
}

}  // namespace

std::optional<std::uint16_t> pc_key_word(const terminal_key& key) {
  if (key.function_key) {
    if (key.code >= KEY_F(1) && key.code <= KEY_F(63))
      return numbered_function_key(key.code - KEY_F0, key.alt);
    if (key.alt) return std::nullopt;
    for (auto [code, pc_word] : kFunctionKeys)
      if (code == key.code) return pc_word;
    return std::nullopt;
  }
  char32_t c = static_cast<char32_t>(key.code);
  if (key.alt) return alt_character(c);
  if (c < 0x20 || c == 0x7F) return control_character(c);
  if (c < 0x7F) return pc::key_word_for_character(static_cast<char>(c));
  // Anything else arrives as its code page 437 byte with scan code 0, as the Alt+keypad entry
  // of a PC gives it.
  auto byte = cp437::from_unicode(c);
  if (!byte) return std::nullopt;
  return word(0, *byte);
}

std::optional<std::uint16_t> pc_key_word_for_capability(std::string_view name) {
  for (std::size_t i = 0; i < kCapabilityNames.size(); ++i)
    if (kCapabilityNames[i] == name) return kCapabilityWords[i];
  return std::nullopt;
}

std::span<const std::string_view> extended_key_capabilities() { return kCapabilityNames; }

}  // namespace terminal
