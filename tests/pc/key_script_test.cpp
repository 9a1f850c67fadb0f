// Key scripts and key names: the words a US keyboard gives, and the errors for what does not parse.
#include "platform/pc/key_script.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/key_names.h"

namespace {

using keys = std::vector<std::uint16_t>;

TEST(key_script, parses_names_characters_text_and_raw_keys) {
  struct row {
    const char* script;
    keys expected;
  } rows[] = {
      {"Esc", {0x011B}},
      {"Enter Backspace Tab", {0x1C0D, 0x0E08, 0x0F09}},
      {"Left Right Up Down", {0x4B00, 0x4D00, 0x4800, 0x5000}},
      {"Home End PgUp PgDn Ins Del", {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
      {"F1 F2 F5 F9 F10", {0x3B00, 0x3C00, 0x3F00, 0x4300, 0x4400}},
      {"Shift+F1 Shift+F10 Ctrl+F1 Ctrl+F10 Alt+F1 Alt+F10",
       {0x5400, 0x5D00, 0x5E00, 0x6700, 0x6800, 0x7100}},
      {"Shift+Tab", {0x0F00}},
      {"Ctrl+A Ctrl+C Ctrl+Z Ctrl+m", {0x1E01, 0x2E03, 0x2C1A, 0x320D}},
      {"Alt+A Alt+X Alt+z Alt+1 Alt+0", {0x1E00, 0x2D00, 0x2C00, 0x7800, 0x8100}},
      {"Ctrl+Break Ctrl+Enter Ctrl+Left Ctrl+PgDn", {0x0000, 0x1C0A, 0x7300, 0x7600}},
      {"a A z Z", {0x1E61, 0x1E41, 0x2C7A, 0x2C5A}},
      {"1 ! 0 ) - _ = +", {0x0231, 0x0221, 0x0B30, 0x0B29, 0x0C2D, 0x0C5F, 0x0D3D, 0x0D2B}},
      {"` ~ [ { ] } \\ | ; : ' , < . > / ?",
       {0x2960, 0x297E, 0x1A5B, 0x1A7B, 0x1B5D, 0x1B7D, 0x2B5C, 0x2B7C, 0x273B, 0x273A, 0x2827,
        0x332C, 0x333C, 0x342E, 0x343E, 0x352F, 0x353F}},
      {"\" # $ % ^ & * (", {0x2822, 0x0423, 0x0524, 0x0625, 0x075E, 0x0826, 0x092A, 0x0A28}},
      {"\"lpt1\"", {0x266C, 0x1970, 0x1474, 0x0231}},
      {"\"a b\"", {0x1E61, 0x3920, 0x3062}},
      {"\"say \\\"hi\\\"\" Enter",
       {0x1F73, 0x1E61, 0x1579, 0x3920, 0x2822, 0x2368, 0x1769, 0x2822, 0x1C0D}},
      {"\"back\\\\slash\"",
       {0x3062, 0x1E61, 0x2E63, 0x256B, 0x2B5C, 0x1F73, 0x266C, 0x1E61, 0x1F73, 0x2368}},
      {"key:0x3B00 key:0x1e61 KEY:0xFFFF", {0x3B00, 0x1E61, 0xFFFF}},
      // Num Lock on: the scan code of the key's place, with the character.
      {"KP7 KP8 KP9 KP- KP4 KP5 KP6 KP+ KP1 KP2 KP3 KP0 KP.",
       {0x4737, 0x4838, 0x4939, 0x4A2D, 0x4B34, 0x4C35, 0x4D36, 0x4E2B, 0x4F31, 0x5032, 0x5133,
        0x5230, 0x532E}},
      {"KP/ KP* KPEnter kp3", {0x352F, 0x372A, 0x1C0D, 0x5133}},
      {"esc ENTER pgdn f1 shift+f2", {0x011B, 0x1C0D, 0x5100, 0x3B00, 0x5500}},
      {"  PgDn\n\tEsc  ", {0x5100, 0x011B}},
      {"", {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    EXPECT_EQ(pc::parse_key_script(r.script), r.expected);
  }
}

TEST(key_script, errors_name_the_token_and_its_column) {
  struct row {
    const char* script;
    const char* column;
    const char* token;
  } rows[] = {
      {"Esc Foo Enter", "column 5", "Foo"},
      {"F11", "column 1", "F11"},
      {"PgDn Ctrl+", "column 6", "Ctrl+"},
      {"Ctrl+1", "column 1", "Ctrl+1"},
      {"Enter \"abc", "column 7", "\"abc"},
      {"\"ab\"c", "column 1", "\"ab\"c"},
      {"key:0x12", "column 1", "key:0x12"},
      {"Esc key:0xZZZZ", "column 5", "key:0xZZZZ"},
      {"key:3B00", "column 1", "key:3B00"},
      {"\xC3\xA9", "column 1", "\xC3\xA9"},
      {"\"caf\xC3\xA9\"", "column 5", "\"caf\\xC3"},
      // A script's bytes are shown escaped where they are control bytes or no UTF-8.
      {"Esc \x1B[2J", "column 5", "\\x1B[2J"},
      {"\xFF\xFE", "column 1", "\\xFF\\xFE"},
      {"a\x07"
       "b",
       "column 1", "a\\x07b"},
      {"\xED\xA0\x80", "column 1", "\\xED\\xA0\\x80"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    try {
      pc::parse_key_script(r.script);
      ADD_FAILURE() << "parsed";
    } catch (const pc::key_script_error& e) {
      std::string message = e.what();
      EXPECT_NE(message.find(r.column), std::string::npos) << message;
      EXPECT_NE(message.find(r.token), std::string::npos) << message;
      for (std::size_t i = 0; i < message.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(message[i]);
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "a raw byte " << int(c) << " at " << i;
      }
    }
  }
}

TEST(key_names, characters_without_a_key) {
  for (char c : {'\0', '\x7F', '\x1C', '\x80', '\xFF'}) {
    EXPECT_FALSE(pc::key_for_character(c).has_value()) << int(static_cast<unsigned char>(c));
  }
  EXPECT_EQ(pc::key_for_character('\r'), 0x1C0D);
  EXPECT_EQ(pc::key_for_character('\x1B'), 0x011B);
  EXPECT_EQ(pc::key_for_character('\x01'), 0x1E01);
  EXPECT_FALSE(pc::key_named("").has_value());
  EXPECT_FALSE(pc::key_named("Alt+").has_value());
}

}  // namespace
