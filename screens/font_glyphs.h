// The 8 x 16 glyphs of the 256 code page 437 characters, read at build time from the installed
// console fonts: row 0 at the top, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

namespace screens {

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;

extern const std::uint8_t font_glyph_rows[256][16];

}  // namespace screens
