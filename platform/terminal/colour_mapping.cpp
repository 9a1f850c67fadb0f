// The PC palette and its mapping onto terminal colours, as data.
#include "platform/terminal/colour_mapping.h"

namespace terminal {
namespace {

constexpr std::uint32_t pc_palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// PC colour bits are blue, green, red from the lowest up; ANSI has red, green, blue.
constexpr int pc_to_ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

}  // namespace

cell_colours colours_of(std::uint8_t attribute, bool no_blink) {
  cell_colours c;
  c.foreground = attribute & 0x0F;
  c.background = (attribute >> 4) & 0x07;
  bool blink_bit = (attribute & 0x80) != 0;
  if (no_blink) {
    if (blink_bit) c.background |= 0x08;
  } else {
    c.blink = blink_bit;
  }
  return c;
}

std::uint32_t pc_rgb(int pc_colour) { return pc_palette[pc_colour & 0x0F]; }

int ansi_colour(int pc_colour) { return pc_to_ansi[pc_colour & 0x0F]; }

int colour_level(std::uint32_t channel) { return static_cast<int>((channel * 1000 + 254) / 255); }

palette_kind choose_palette(const terminal_colour_support& s) {
  if (!s.has_colours || s.colours < 8) return palette_kind::monochrome;
  bool all_pairs = s.pairs > 256;  // pair 0 is the default, 1 to 256 the combinations
  if (s.direct_rgb) return all_pairs ? palette_kind::direct : palette_kind::monochrome;
  if (s.redefinable && s.colours >= 32 && all_pairs) return palette_kind::redefined;
  if (s.colours >= 16 && all_pairs) return palette_kind::ansi16;
  if (s.pairs >= 64) return palette_kind::ansi8;
  return palette_kind::monochrome;
}

}  // namespace terminal
