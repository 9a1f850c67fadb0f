// The last screen as it is written to the terminal's normal screen: xterm's own SGR sequences
// (30 + n and 40 + n for the first eight colours, 90 + n and 100 + n for the bright ones) around
// each run of cells of one look, and nothing for the blank end of rows and of the screen.
#include "platform/terminal/final_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/terminal/pty_terminal.h"
#include "tests/terminal/screen_cells.h"

namespace {

using terminal_test::screen_cells;

const std::string reset = "\x1b(B\x1b[m";  // xterm's sgr0

TEST(final_screen, colours_glyphs_and_the_blank_end_left_out) {
  terminal_test::pty_terminal pty("xterm-256color");
  screen_cells screen;
  screen.put(0, 0, 'A', 0x07);
  screen.put(0, 1, 0xC9, 0x07);  // box drawing: U+2554
  screen.put(0, 2, 'C', 0x1E);   // yellow on blue
  screen.put(0, 3, 0x00, 0x07);  // a NUL on black ends the row like a blank
  screen.put(2, 0, ' ', 0x10);   // a blank on blue is seen, so it is kept
  screen.put(3, 1, 'x', 0x8F);   // blinking bright white
  std::string expected = reset + "\x1b[37m\x1b[40m" + "A\xE2\x95\x94" + reset + "\x1b[93m\x1b[44m" +
                         "C" + reset + "\n" +                               //
                         "\n" +                                             // blank row, kept
                         reset + "\x1b[30m\x1b[44m" + " " + reset + "\n" +  //
                         reset + "\x1b[37m\x1b[40m" + " " + reset + "\x1b[5m\x1b[97m\x1b[40m" +
                         "x" + reset + "\n";
  EXPECT_EQ(terminal::final_screen_text(screen.bytes, terminal::palette_kind::ansi16, false),
            expected);
  // Redefined colours are put back when the run ends, so they print as the 16 colours.
  EXPECT_EQ(terminal::final_screen_text(screen.bytes, terminal::palette_kind::redefined, false),
            expected);
}

TEST(final_screen, an_empty_screen_writes_nothing) {
  terminal_test::pty_terminal pty("xterm-256color");
  screen_cells screen;
  EXPECT_EQ(terminal::final_screen_text(screen.bytes, terminal::palette_kind::ansi16, false), "");
}

TEST(final_screen, looks_for_each_palette) {
  using terminal::palette_kind;
  using terminal::printed_look;
  struct row {
    std::uint8_t attribute;
    palette_kind palette;
    bool no_blink;
    printed_look look;
  };
  const row rows[] = {
      {0x1E, palette_kind::ansi16, false, {11, 4}},
      {0x8F, palette_kind::ansi16, false, {15, 0, false, true}},
      {0x8F, palette_kind::ansi16, true, {15, 8}},
      {0x1E, palette_kind::direct, false, {0xFFFF55, 0x0000AA}},
      {0x1E, palette_kind::ansi8, false, {3, 4, true}},
      {0x70, palette_kind::monochrome, false, {-1, -1, false, false, true}},
      {0x0F, palette_kind::monochrome, false, {-1, -1, true}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(r.attribute) << " palette "
                                    << int(r.palette) << " no_blink " << r.no_blink);
    EXPECT_EQ(terminal::printed_look_of(r.attribute, r.palette, r.no_blink), r.look);
  }
}

}  // namespace
