// Key names and US-keyboard key words.
#include "platform/pc/key_names.h"

#include <array>
#include <cctype>
#include <string>

namespace pc {
namespace {

struct printable_key {
  char plain;
  char shifted;
  std::uint8_t scan;
};

// Every printable ASCII character sits on one of these keys.
constexpr printable_key printable_keys[] = {
    {'`', '~', 0x29},  {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06},  {'6', '^', 0x07},  {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A},
    {'0', ')', 0x0B},  {'-', '_', 0x0C},  {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11},
    {'e', 'E', 0x12},  {'r', 'R', 0x13},  {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16},
    {'i', 'I', 0x17},  {'o', 'O', 0x18},  {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F},  {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},
    {'h', 'H', 0x23},  {'j', 'J', 0x24},  {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F},  {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34},  {'/', '?', 0x35},
};

struct named_key {
  std::string_view name;
  std::uint16_t key;
};

constexpr named_key named_keys[] = {
    {"Esc", 0x011B},
    {"Enter", 0x1C0D},
    {"Backspace", 0x0E08},
    {"Tab", 0x0F09},
    {"Space", 0x3920},
    {"Left", 0x4B00},
    {"Right", 0x4D00},
    {"Up", 0x4800},
    {"Down", 0x5000},
    {"Home", 0x4700},
    {"End", 0x4F00},
    {"PgUp", 0x4900},
    {"PgDn", 0x5100},
    {"Ins", 0x5200},
    {"Del", 0x5300},
    {"F1", 0x3B00},
    {"F2", 0x3C00},
    {"F3", 0x3D00},
    {"F4", 0x3E00},
    {"F5", 0x3F00},
    {"F6", 0x4000},
    {"F7", 0x4100},
    {"F8", 0x4200},
    {"F9", 0x4300},
    {"F10", 0x4400},
    {"Shift+F1", 0x5400},
    {"Shift+F2", 0x5500},
    {"Shift+F3", 0x5600},
    {"Shift+F4", 0x5700},
    {"Shift+F5", 0x5800},
    {"Shift+F6", 0x5900},
    {"Shift+F7", 0x5A00},
    {"Shift+F8", 0x5B00},
    {"Shift+F9", 0x5C00},
    {"Shift+F10", 0x5D00},
    {"Ctrl+F1", 0x5E00},
    {"Ctrl+F2", 0x5F00},
    {"Ctrl+F3", 0x6000},
    {"Ctrl+F4", 0x6100},
    {"Ctrl+F5", 0x6200},
    {"Ctrl+F6", 0x6300},
    {"Ctrl+F7", 0x6400},
    {"Ctrl+F8", 0x6500},
    {"Ctrl+F9", 0x6600},
    {"Ctrl+F10", 0x6700},
    {"Alt+F1", 0x6800},
    {"Alt+F2", 0x6900},
    {"Alt+F3", 0x6A00},
    {"Alt+F4", 0x6B00},
    {"Alt+F5", 0x6C00},
    {"Alt+F6", 0x6D00},
    {"Alt+F7", 0x6E00},
    {"Alt+F8", 0x6F00},
    {"Alt+F9", 0x7000},
    {"Alt+F10", 0x7100},
    {"Shift+Tab", 0x0F00},
    {"Ctrl+Left", 0x7300},
    {"Ctrl+Right", 0x7400},
    {"Ctrl+End", 0x7500},
    {"Ctrl+PgDn", 0x7600},
    {"Ctrl+Home", 0x7700},
    {"Ctrl+PgUp", 0x8400},
    {"Ctrl+Enter", 0x1C0A},
    {"Ctrl+Backspace", 0x0E7F},
    {"Ctrl+Break", 0x0000},
    {"Ctrl+[", 0x1A1B},
    {"Ctrl+\\", 0x2B1C},
    {"Ctrl+]", 0x1B1D},
    {"Ctrl+6", 0x071E},
    {"Ctrl+-", 0x0C1F},
    {"Ctrl+2", 0x0300},
    {"Alt+-", 0x8200},
    {"Alt+=", 0x8300},
    {"Alt+Enter", 0x1C00},
    {"Alt+Backspace", 0x0E00},
    {"Alt+Esc", 0x0100},
    {"Alt+Tab", 0xA500},
    // The keypad with Num Lock on: the scan code of the key's place with its character. With Num
    // Lock off the keys give the words of the grey keys of the same name (KP3 as PgDn), and KP5
    // gives nothing.
    {"KP0", 0x5230},
    {"KP1", 0x4F31},
    {"KP2", 0x5032},
    {"KP3", 0x5133},
    {"KP4", 0x4B34},
    {"KP5", 0x4C35},
    {"KP6", 0x4D36},
    {"KP7", 0x4737},
    {"KP8", 0x4838},
    {"KP9", 0x4939},
    {"KP.", 0x532E},
    {"KP/", 0x352F},
    {"KP*", 0x372A},
    {"KP-", 0x4A2D},
    {"KP+", 0x4E2B},
    {"KPEnter", 0x1C0D},
};

const printable_key* key_of(char character, bool& shifted) {
  for (const auto& k : printable_keys) {
    if (k.plain == character || k.shifted == character) {
      shifted = k.shifted == character;
      return &k;
    }
  }
  return nullptr;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool starts_with_name(std::string_view text, std::string_view prefix) {
  return text.size() > prefix.size() && same_name(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::optional<std::uint16_t> key_for_character(char character) {
  switch (character) {
    case ' ':
      return 0x3920;
    case '\r':
      return 0x1C0D;
    case '\t':
      return 0x0F09;
    case '\b':
      return 0x0E08;
    case 0x1B:
      return 0x011B;
  }
  bool shifted = false;
  if (const printable_key* k = key_of(character, shifted))
    return std::uint16_t(k->scan << 8 | static_cast<unsigned char>(character));
  if (character >= 0x01 && character <= 0x1A) {  // Ctrl+A .. Ctrl+Z
    const printable_key* letter = key_of(char('a' + character - 1), shifted);
    return std::uint16_t(letter->scan << 8 | character);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> key_named(std::string_view name) {
  if (name.size() == 1) return key_for_character(name[0]);
  for (const auto& k : named_keys)
    if (same_name(k.name, name)) return k.key;

  // The modifier forms of the character keys, by rule rather than by listing every one.
  auto single = [](std::string_view rest) -> std::optional<char> {
    if (rest.size() != 1) return std::nullopt;
    return rest[0];
  };
  bool shifted = false;
  if (starts_with_name(name, "Ctrl+")) {
    auto c = single(name.substr(5));
    if (c && std::isalpha(static_cast<unsigned char>(*c))) {
      // Ctrl+letter: the letter's key with character 01h..1Ah (Ctrl+M is not Enter: scan 32h).
      char letter = char(std::tolower(static_cast<unsigned char>(*c)));
      const printable_key* k = key_of(letter, shifted);
      return std::uint16_t(k->scan << 8 | (letter - 'a' + 1));
    }
  } else if (starts_with_name(name, "Alt+")) {
    auto c = single(name.substr(4));
    if (c && std::isalpha(static_cast<unsigned char>(*c))) {
      const printable_key* k = key_of(char(std::tolower(static_cast<unsigned char>(*c))), shifted);
      return std::uint16_t(k->scan << 8);
    }
    if (c && *c >= '1' && *c <= '9')
      return std::uint16_t((0x78 + *c - '1') << 8);  // Alt+1 is 7800h
    if (c && *c == '0') return 0x8100;
  } else if (starts_with_name(name, "Shift+")) {
    auto c = single(name.substr(6));
    if (c) {
      const printable_key* k = key_of(*c, shifted);
      if (k) return std::uint16_t(k->scan << 8 | static_cast<unsigned char>(k->shifted));
    }
  }
  return std::nullopt;
}

}  // namespace pc
