// Every PC attribute as the terminal is told to show it, for each kind of terminal: the colours
// behind the pair ncurses uses are compared with the PC palette and the ANSI order.
#include "platform/terminal/colour_pairs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/scratch_folder.h"
#include "tests/terminal/pty_terminal.h"

namespace {

using terminal::palette_kind;

// The PC text palette and where each colour sits in the ANSI order of terminal colours.
constexpr std::uint32_t pc_rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int ansi_order[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// A terminal type with direct colour, for the one palette no installed entry offers.
const char* direct_colour_type() {
  static bool made = [] {
    // Kept for the whole run: TERMINFO names it until the process ends.
    static test_support::scratch_folder folder("terminfo");
    const auto& dir = folder.path();
    auto source = dir / "direct.src";
    std::ofstream(source)
        << "foliant-direct|direct-colour test terminal,\n"
           "\tRGB, colors#0x1000000, pairs#0x10000, ccc@, initc@, oc@,\n"
           "\tsetaf=\\E[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
           "\tsetab=\\E[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
           "\tuse=xterm-256color,\n";
    std::string command = "tic -x -o " + dir.string() + " " + source.string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    setenv("TERMINFO", dir.c_str(), 1);
    return true;
  }();
  return made ? "foliant-direct" : nullptr;
}

// What a colour number shows as: an RGB value where the palette has exact colours, else the
// ANSI colour number.
std::uint32_t shown(palette_kind palette, int colour) {
  if (palette == palette_kind::direct) return static_cast<std::uint32_t>(colour);
  if (palette == palette_kind::redefined) {
    int r = 0, g = 0, b = 0;
    extended_color_content(colour, &r, &g, &b);
    // terminfo's initc turns a 0-1000 level into 0-255 as level * 255 / 1000
    return static_cast<std::uint32_t>(r * 255 / 1000) << 16 |
           static_cast<std::uint32_t>(g * 255 / 1000) << 8 |
           static_cast<std::uint32_t>(b * 255 / 1000);
  }
  return static_cast<std::uint32_t>(colour);
}

std::uint32_t expected(palette_kind palette, int pc_colour) {
  if (palette == palette_kind::direct || palette == palette_kind::redefined)
    return pc_rgb[pc_colour];
  return static_cast<std::uint32_t>(ansi_order[pc_colour]);
}

struct terminal_row {
  const char* type;
  palette_kind palette;
};

void check_all_attributes(const terminal_row& t, bool no_blink) {
  terminal_test::pty_terminal pty(t.type);
  terminal::colour_pairs colours(no_blink);
  ASSERT_EQ(colours.palette(), t.palette) << t.type;
  for (int a = 0; a < 256; ++a) {
    const terminal::cell_look& look = colours.look(static_cast<std::uint8_t>(a));
    int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    bool blink = (a & 0x80) != 0;
    if (no_blink && blink) bg |= 8;
    bool shows_blink = blink && !no_blink;
    std::string where =
        std::string(t.type) + (no_blink ? " --no-blink" : "") + ", attribute " + std::to_string(a);
    EXPECT_EQ((look.attributes & A_BLINK) != 0, shows_blink) << where;
    int pair_fg = 0, pair_bg = 0;
    extended_pair_content(look.pair, &pair_fg, &pair_bg);
    if (t.palette == palette_kind::ansi8) {
      // 8 colours: the bright half of the foregrounds through bold, backgrounds in their dark half
      EXPECT_EQ(pair_fg, ansi_order[fg & 7]) << where;
      EXPECT_EQ(pair_bg, ansi_order[bg & 7]) << where;
      EXPECT_EQ((look.attributes & A_BOLD) != 0, fg >= 8) << where;
    } else {
      EXPECT_EQ(shown(t.palette, pair_fg), expected(t.palette, fg)) << where << ": foreground";
      EXPECT_EQ(shown(t.palette, pair_bg), expected(t.palette, bg)) << where << ": background";
      EXPECT_EQ(look.attributes & A_BOLD, 0u) << where;
    }
  }
}

TEST(colour_pairs, every_attribute_on_every_kind_of_terminal) {
  std::vector<terminal_row> rows = {
      {"xterm-256color", palette_kind::redefined},  // can redefine colours
      {"tmux-256color", palette_kind::ansi16},      // 256 fixed colours
      {"screen", palette_kind::ansi8},              // 8 colours, 64 pairs
  };
  if (const char* direct = direct_colour_type())
    rows.push_back({direct, palette_kind::direct});
  else
    ADD_FAILURE() << "could not compile the direct-colour terminal type with tic";
  for (const terminal_row& t : rows) {
    check_all_attributes(t, false);
    check_all_attributes(t, true);
  }
}

TEST(colour_pairs, without_colours_attributes_stand_in) {
  terminal_test::pty_terminal pty("vt100");
  terminal::colour_pairs colours(false);
  ASSERT_EQ(colours.palette(), palette_kind::monochrome);
  struct row {
    std::uint8_t attribute;
    attr_t attributes;
  };
  const row rows[] = {
      {0x07, A_NORMAL},
      {0x0F, A_BOLD},
      {0x70, A_REVERSE},
      {0x87, A_BLINK},
      {0xF0, A_REVERSE | A_BLINK},
  };
  for (const row& r : rows)
    EXPECT_EQ(colours.look(r.attribute).attributes, r.attributes)
        << std::hex << "attribute 0x" << int(r.attribute);
}

}  // namespace
