// Terminal keys against the key words a PC's BIOS read-key service returns for the same keys on a
// US keyboard (scan code high, character low).
#include "platform/terminal/key_translation.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/pc/key_names.h"

namespace {

using terminal::pc_key_word;
using terminal::terminal_key;

struct key_row {
  const char* name;
  terminal_key key;
  std::optional<std::uint16_t> word;
};

terminal_key fkey(int code, bool alt = false) { return {true, code, alt}; }
terminal_key character(char32_t c, bool alt = false) {
  return {false, static_cast<std::int32_t>(c), alt};
}

const key_row function_keys[] = {
    {"Up", fkey(KEY_UP), 0x4800},
    {"Down", fkey(KEY_DOWN), 0x5000},
    {"Left", fkey(KEY_LEFT), 0x4B00},
    {"Right", fkey(KEY_RIGHT), 0x4D00},
    {"Home", fkey(KEY_HOME), 0x4700},
    {"End", fkey(KEY_END), 0x4F00},
    {"PgUp", fkey(KEY_PPAGE), 0x4900},
    {"PgDn", fkey(KEY_NPAGE), 0x5100},
    {"Ins", fkey(KEY_IC), 0x5200},
    {"Del", fkey(KEY_DC), 0x5300},
    {"keypad 7 as Home", fkey(KEY_A1), 0x4700},
    {"keypad 3 as PgDn", fkey(KEY_C3), 0x5100},
    {"F1", fkey(KEY_F(1)), 0x3B00},
    {"F5", fkey(KEY_F(5)), 0x3F00},
    {"F10", fkey(KEY_F(10)), 0x4400},
    {"F11 is not on the read-key service", fkey(KEY_F(11)), std::nullopt},
    {"F12 is not on the read-key service", fkey(KEY_F(12)), std::nullopt},
    {"Shift+F1 (F13)", fkey(KEY_F(13)), 0x5400},
    {"Shift+F10 (F22)", fkey(KEY_F(22)), 0x5D00},
    {"Ctrl+F1 (F25)", fkey(KEY_F(25)), 0x5E00},
    {"Ctrl+F10 (F34)", fkey(KEY_F(34)), 0x6700},
    {"Alt+F1 (F49)", fkey(KEY_F(49)), 0x6800},
    {"Alt+F10 (F58)", fkey(KEY_F(58)), 0x7100},
    {"Esc-prefixed F2 is Alt+F2", fkey(KEY_F(2), true), 0x6900},
    {"Backspace key code", fkey(KEY_BACKSPACE), 0x0E08},
    {"keypad Enter", fkey(KEY_ENTER), 0x1C0D},
    {"Shift+Tab", fkey(KEY_BTAB), 0x0F00},
    {"Shift+Left as the grey Left", fkey(KEY_SLEFT), 0x4B00},
    {"Shift+Up (scroll back)", fkey(KEY_SR), 0x4800},
    {"Shift+Down (scroll forward)", fkey(KEY_SF), 0x5000},
    {"Shift+PgDn", fkey(KEY_SNEXT), 0x5100},
    {"Shift+Del", fkey(KEY_SDC), 0x5300},
    {"Alt+Left exists only on the enhanced service", fkey(KEY_LEFT, true), std::nullopt},
    {"a mouse event has no key word", fkey(KEY_MOUSE), std::nullopt},
};

const key_row character_keys[] = {
    {"a", character('a'), 0x1E61},
    {"A", character('A'), 0x1E41},
    {"z", character('z'), 0x2C7A},
    {"t", character('t'), 0x1474},
    {"T", character('T'), 0x1454},
    {"f", character('f'), 0x2166},
    {"c", character('c'), 0x2E63},
    {"1", character('1'), 0x0231},
    {"!", character('!'), 0x0221},
    {"0", character('0'), 0x0B30},
    {"space", character(' '), 0x3920},
    {"-", character('-'), 0x0C2D},
    {"_", character('_'), 0x0C5F},
    {"=", character('='), 0x0D3D},
    {"+", character('+'), 0x0D2B},
    {"[", character('['), 0x1A5B},
    {"}", character('}'), 0x1B7D},
    {";", character(';'), 0x273B},
    {"'", character('\''), 0x2827},
    {"`", character('`'), 0x2960},
    {"~", character('~'), 0x297E},
    {"backslash", character('\\'), 0x2B5C},
    {"|", character('|'), 0x2B7C},
    {",", character(','), 0x332C},
    {".", character('.'), 0x342E},
    {"/", character('/'), 0x352F},
    {"?", character('?'), 0x353F},
    {"Enter (CR)", character(0x0D), 0x1C0D},
    {"Tab", character(0x09), 0x0F09},
    {"Backspace (DEL byte)", character(0x7F), 0x0E08},
    {"Backspace (BS byte)", character(0x08), 0x0E08},
    {"Esc", character(0x1B), 0x011B},
    {"Ctrl+C is a key", character(0x03), 0x2E03},
    {"Ctrl+A", character(0x01), 0x1E01},
    {"Ctrl+T", character(0x14), 0x1414},
    {"Ctrl+Z", character(0x1A), 0x2C1A},
    {"Ctrl+J (LF)", character(0x0A), 0x240A},
    {"Ctrl+2 (NUL)", character(0x00), 0x0300},
    {"Ctrl+backslash", character(0x1C), 0x2B1C},
    {"Ctrl+] is the host key, never the program's", character(0x1D), std::nullopt},
    {"Ctrl+6", character(0x1E), 0x071E},
    {"Ctrl+minus", character(0x1F), 0x0C1F},
    {"Alt+x", character('x', true), 0x2D00},
    {"Alt+X", character('X', true), 0x2D00},
    {"Alt+t", character('t', true), 0x1400},
    {"Alt+1", character('1', true), 0x7800},
    {"Alt+9", character('9', true), 0x8000},
    {"Alt+0", character('0', true), 0x8100},
    {"Alt+-", character('-', true), 0x8200},
    {"Alt+=", character('=', true), 0x8300},
    {"Alt+[ exists only on the enhanced service", character('[', true), std::nullopt},
    {"e acute: its code page 437 byte, scan code 0", character(U'\u00E9'), 0x0082},
    {"pound sign", character(U'\u00A3'), 0x009C},
    {"box drawing horizontal", character(U'\u2500'), 0x00C4},
    {"no-break space", character(U'\u00A0'), 0x00FF},
    {"smiling face glyph", character(U'\u263A'), 0x0001},
    {"euro sign has no code page 437 byte", character(U'\u20AC'), std::nullopt},
};

void check_rows(const key_row* begin, const key_row* end) {
  for (const key_row* row = begin; row != end; ++row) {
    auto got = pc_key_word(row->key);
    if (row->word) {
      ASSERT_TRUE(got.has_value()) << row->name << ": no key word";
      EXPECT_EQ(*got, *row->word) << row->name << std::hex << ": got 0x" << *got << ", want 0x"
                                  << *row->word;
    } else {
      EXPECT_FALSE(got.has_value()) << row->name << std::hex << ": got 0x" << got.value_or(0);
    }
  }
}

TEST(key_translation, function_keys_give_their_scan_codes) {
  check_rows(std::begin(function_keys), std::end(function_keys));
}

TEST(key_translation, characters_give_us_scan_codes_and_their_character) {
  check_rows(std::begin(character_keys), std::end(character_keys));
}

TEST(key_translation, extended_capabilities_by_name) {
  struct row {
    const char* name;
    std::optional<std::uint16_t> word;
  };
  const row rows[] = {
      {"kLFT5", 0x7300},        // Ctrl+Left
      {"kRIT5", 0x7400},        // Ctrl+Right
      {"kHOM5", 0x7700},        // Ctrl+Home
      {"kEND5", 0x7500},        // Ctrl+End
      {"kPRV5", 0x8400},        // Ctrl+PgUp
      {"kNXT5", 0x7600},        // Ctrl+PgDn
      {"kUP", 0x4800},          // Shift+Up
      {"kDN", 0x5000},          // Shift+Down
      {"kUP5", std::nullopt},   // Ctrl+Up: enhanced service only
      {"kLFT3", std::nullopt},  // Alt+Left: enhanced service only
  };
  for (const row& r : rows) {
    EXPECT_EQ(terminal::pc_key_word_for_capability(r.name), r.word) << r.name;
  }
  for (std::string_view name : terminal::extended_key_capabilities())
    EXPECT_TRUE(terminal::pc_key_word_for_capability(name).has_value()) << name;
}

// Every keypad sequence names a key of the one key-name table (or none on purpose), and the digit
// keys give their digit.
TEST(key_translation, keypad_sequences_name_known_keys) {
  for (const terminal::keypad_sequence& k : terminal::keypad_sequences()) {
    if (k.key.empty()) continue;
    auto word = pc::key_named(k.key);
    ASSERT_TRUE(word.has_value()) << k.key;
    if (k.key.size() == 3 && k.key[2] >= '0' && k.key[2] <= '9') {
      EXPECT_EQ(*word & 0xFF, static_cast<unsigned>(k.key[2])) << k.key;
    }
  }
}

}  // namespace
