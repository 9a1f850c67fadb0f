// The PC attributes as ncurses colour pairs and video attributes, set up once for the palette the
// terminal offers.
#pragma once

#include <curses.h>

#include <array>
#include <cstdint>

#include "platform/terminal/colour_mapping.h"

namespace terminal {

// How one PC attribute byte is drawn.
struct cell_look {
  attr_t attributes = A_NORMAL;
  int pair = 0;
};

// The terminal colours a redefined palette takes over, leaving the terminal's own 16 for other
// programs: the PC's colour n is colour first_redefined_colour + n.
inline constexpr int first_redefined_colour = 16;
inline constexpr int redefined_colours = 16;

// The look of every attribute byte for a palette. Pure: it only numbers pairs; set_up_colours
// defines them on the terminal.
std::array<cell_look, 256> looks_for(palette_kind palette, bool no_blink);

class colour_pairs {
 public:
  // Call after the terminal is set up: picks the palette and defines its colours and pairs.
  explicit colour_pairs(bool no_blink);

  const cell_look& look(std::uint8_t attribute) const { return looks_[attribute]; }
  palette_kind palette() const { return palette_; }

 private:
  palette_kind palette_;
  std::array<cell_look, 256> looks_;
};

}  // namespace terminal
