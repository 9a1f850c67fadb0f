// The colours of a text-mode cell: the attribute byte's fields, the 16 colours a VGA shows in
// text mode as 0xRRGGBB, and where each stands among a terminal's 16 colours.
#pragma once

#include <cstdint>

namespace pc {

// Colour 6 is brown (the VGA's palette halves its green), not dark yellow.
inline constexpr std::uint32_t text_palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

struct cell_colours {
  int foreground = 7;  // 0 to 15
  int background = 0;  // 0 to 7, or 0 to 15 with blinking switched off
  bool blink = false;
};

// Bits 0 to 3 the foreground, bits 4 to 6 the background, bit 7 blink; with blinking switched off
// bit 7 brightens the background instead, as the VGA does.
constexpr cell_colours colours_of(std::uint8_t attribute, bool blinking_off) {
  cell_colours c;
  c.foreground = attribute & 0x0F;
  c.background = attribute >> 4 & 0x07;
  if (attribute & 0x80) {
    if (blinking_off)
      c.background |= 0x08;
    else
      c.blink = true;
  }
  return c;
}

// The ANSI colour number (0 black, 1 red, 2 green, 4 blue; 8 to 15 bright) of a PC colour, whose
// bits run the other way (1 blue, 4 red).
constexpr int ansi_colour(int pc_colour) {
  return (pc_colour & 0x08) | (pc_colour & 1) << 2 | (pc_colour & 2) | (pc_colour & 4) >> 2;
}

}  // namespace pc
