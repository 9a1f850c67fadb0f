// How a PC text attribute looks on a terminal: the 16 PC colours, their place in the ANSI order of
// terminal colours, and the blink bit shown as blink or as a bright background.
#pragma once

#include <cstdint>

namespace terminal {

// The colours of one cell as PC colour numbers (0 black, 1 blue, ... 15 bright white).
struct cell_colours {
  int foreground = 7;
  int background = 0;
  bool blink = false;
};

// Bits 0 to 3 the foreground, bits 4 to 6 the background, bit 7 blink; with no_blink, bit 7
// brightens the background instead, the way a PC does with blinking switched off.
cell_colours colours_of(std::uint8_t attribute, bool no_blink);

// The PC's own colour as 0xRRGGBB (colour 6 is brown, not dark yellow).
std::uint32_t pc_rgb(int pc_colour);

// The terminal colour (ANSI order: 1 red, 4 blue; 8 to 15 the bright ones) that shows a PC colour.
int ansi_colour(int pc_colour);

// A colour channel 0 to 255 on ncurses' scale of 0 to 1000, rounded up so that a terminal's
// scaling back (level * 255 / 1000, truncated, as terminfo's initc strings do) gives the channel.
int colour_level(std::uint32_t channel);

// What the terminal offers for colour, from the least to the most exact.
enum class palette_kind {
  monochrome,  // no colour at all: attributes only
  ansi8,       // 8 colours; bright foregrounds through bold, bright backgrounds lost
  ansi16,      // the 16 terminal colours, PC colours mapped to them
  redefined,   // colours 16 to 31 redefined to the PC palette
  direct,      // colour numbers are 0xRRGGBB values
};

struct terminal_colour_support {
  bool has_colours = false;
  bool direct_rgb = false;   // terminfo's RGB flag: colour numbers are RGB values
  bool redefinable = false;  // the terminal accepts new colour definitions
  int colours = 0;           // COLORS
  int pairs = 0;             // COLOR_PAIRS
};

// The most exact palette the terminal can show all 256 fg/bg combinations with.
palette_kind choose_palette(const terminal_colour_support& support);

// The colour pair number of a foreground/background combination (PC numbers) for palettes that
// hold all 256 combinations; pair 0 stays the terminal's default.
inline int pair_number(int foreground, int background) { return 1 + foreground * 16 + background; }

}  // namespace terminal
