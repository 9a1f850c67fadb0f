// The text screen as terminal text: UTF-8 glyphs and 16-colour SGR escapes, one line a row, so
// that cat shows it in any terminal.
#pragma once

#include <string>

#include "screens/text_screen.h"

namespace screens {

// Each run of one attribute opens with ESC [ 0 ; fg ; bg [; 5] m (30-37 and 90-97, 40-47, or
// 100-107 for a bright background under no_blink); every row ends with ESC [ 0 m and a newline.
std::string ansi_picture(const text_screen& screen, const picture_options& options);

// The ANSI colour number (0 black, 1 red, 2 green, 4 blue; 8 to 15 bright) of a PC colour, whose
// bits run the other way (1 blue, 4 red).
constexpr int ansi_colour(int pc_colour) {
  return (pc_colour & 0x08) | (pc_colour & 1) << 2 | (pc_colour & 2) | (pc_colour & 4) >> 2;
}

}  // namespace screens
