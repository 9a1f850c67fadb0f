// PC text attributes against the CGA/VGA text palette and the ANSI order of terminal colours.
#include "platform/terminal/colour_mapping.h"

#include <gtest/gtest.h>

namespace {

using terminal::palette_kind;

TEST(colour_mapping, attribute_bits_split_into_foreground_background_and_blink) {
  struct row {
    std::uint8_t attribute;
    bool no_blink;
    int foreground, background;
    bool blink;
  };
  const row rows[] = {
      {0x07, false, 7, 0, false},   // the DOS default: light grey on black
      {0x0F, false, 15, 0, false},  // bright white, the title and status rows
      {0x1E, false, 14, 1, false},  // yellow on blue
      {0x70, false, 0, 7, false},   // black on light grey
      {0x8F, false, 15, 0, true},   // blinking bright white
      {0xF4, false, 4, 7, true},    // blinking red on light grey
      {0x8F, true, 15, 8, false},   // without blink: bright white on dark grey
      {0xF4, true, 4, 15, false},   // without blink: red on bright white
      {0x9E, true, 14, 9, false},   // without blink: yellow on bright blue
      {0x1E, true, 14, 1, false},   // no blink bit: no change
  };
  for (const row& r : rows) {
    auto c = terminal::colours_of(r.attribute, r.no_blink);
    EXPECT_EQ(c.foreground, r.foreground)
        << std::hex << "attribute 0x" << int(r.attribute) << " no_blink " << r.no_blink;
    EXPECT_EQ(c.background, r.background)
        << std::hex << "attribute 0x" << int(r.attribute) << " no_blink " << r.no_blink;
    EXPECT_EQ(c.blink, r.blink) << std::hex << "attribute 0x" << int(r.attribute) << " no_blink "
                                << r.no_blink;
  }
}

// The 16 colours of the PC text modes; colour 6 is brown (its green halved), not dark yellow.
TEST(colour_mapping, pc_palette_and_ansi_order) {
  struct row {
    const char* name;
    std::uint32_t rgb;
    int ansi;
  };
  const row rows[16] = {
      {"black", 0x000000, 0},        {"blue", 0x0000AA, 4},
      {"green", 0x00AA00, 2},        {"cyan", 0x00AAAA, 6},
      {"red", 0xAA0000, 1},          {"magenta", 0xAA00AA, 5},
      {"brown", 0xAA5500, 3},        {"light grey", 0xAAAAAA, 7},
      {"dark grey", 0x555555, 8},    {"light blue", 0x5555FF, 12},
      {"light green", 0x55FF55, 10}, {"light cyan", 0x55FFFF, 14},
      {"light red", 0xFF5555, 9},    {"light magenta", 0xFF55FF, 13},
      {"yellow", 0xFFFF55, 11},      {"white", 0xFFFFFF, 15},
  };
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(terminal::pc_rgb(c), rows[c].rgb) << "PC colour " << c << " " << rows[c].name;
    EXPECT_EQ(terminal::ansi_colour(c), rows[c].ansi) << "PC colour " << c << " " << rows[c].name;
  }
}

// terminfo's initc strings scale a level back with level * 255 / 1000 (truncated).
TEST(colour_mapping, colour_levels_scale_back_to_the_same_channel) {
  for (std::uint32_t channel : {0x00u, 0x55u, 0xAAu, 0xFFu}) {
    int level = terminal::colour_level(channel);
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 1000);
    EXPECT_EQ(static_cast<std::uint32_t>(level * 255 / 1000), channel) << "channel " << channel;
  }
}

TEST(colour_mapping, palette_choice_follows_what_the_terminal_offers) {
  struct row {
    const char* name;
    terminal::terminal_colour_support support;
    palette_kind palette;
  };
  const row rows[] = {
      {"no colours (vt100)", {false, false, false, 0, 0}, palette_kind::monochrome},
      {"8 colours, 64 pairs (screen)", {true, false, false, 8, 64}, palette_kind::ansi8},
      {"16 colours, 256 pairs: pair 0 is taken",
       {true, false, false, 16, 256},
       palette_kind::ansi8},
      {"16 colours, 257 pairs", {true, false, false, 16, 257}, palette_kind::ansi16},
      {"256 colours, fixed (tmux-256color)",
       {true, false, false, 256, 65536},
       palette_kind::ansi16},
      {"256 colours, redefinable (xterm-256color)",
       {true, false, true, 256, 65536},
       palette_kind::redefined},
      {"redefinable but only 16 colours", {true, false, true, 16, 65536}, palette_kind::ansi16},
      {"direct colour", {true, true, false, 0x1000000, 65536}, palette_kind::direct},
      // Colour numbers of a direct-colour terminal are RGB values, so the 8 ANSI numbers mean
      // nothing.
      {"direct colour, too few pairs",
       {true, true, false, 0x1000000, 64},
       palette_kind::monochrome},
      {"8 colours, too few pairs", {true, false, false, 8, 16}, palette_kind::monochrome},
  };
  for (const row& r : rows) EXPECT_EQ(terminal::choose_palette(r.support), r.palette) << r.name;
}

}  // namespace
