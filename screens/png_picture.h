// The text screen as a PNG picture: 640 x 400 (8 x 16 pixels a cell) times the scale, each glyph
// from the console font, in the VGA's 16 text colours.
#pragma once

#include <string>

#include "screens/text_screen.h"

namespace screens {

inline constexpr int picture_width = columns * 8;
inline constexpr int picture_height = rows * 16;

// The PNG file's bytes. Blinking cells are drawn steady (their foreground shown), or with a bright
// background under no_blink. The cursor, when asked for, is the VGA's underline: scan lines 13 and
// 14 in the cell's foreground colour.
std::string png_picture(const text_screen& screen, const picture_options& options);

}  // namespace screens
