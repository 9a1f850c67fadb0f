// Defining the PC palette on the terminal: direct colour, redefined colours or the terminal's own.
#include "platform/terminal/colour_pairs.h"

namespace terminal {
namespace {

int colour_number(palette_kind palette, int pc_colour) {
  switch (palette) {
    case palette_kind::direct:
      return static_cast<int>(pc_rgb(pc_colour));
    case palette_kind::redefined:
      return first_redefined_colour + pc_colour;
    default:
      return ansi_colour(pc_colour);
  }
}

// With 8 colours there are only 64 pairs, and pair 0 cannot be redefined; numbering the
// foreground reversed makes pair 0 white on black, which assume_default_colors gives it.
int ansi8_pair(int foreground, int background) {
  return ((foreground & 7) ^ 7) * 8 + (background & 7);
}

palette_kind detect_palette() {
  terminal_colour_support s;
  s.has_colours = has_colors();
  s.direct_rgb = tigetflag("RGB") > 0;
  s.redefinable = can_change_color();
  s.colours = COLORS;
  s.pairs = COLOR_PAIRS;
  return choose_palette(s);
}

}  // namespace

std::array<cell_look, 256> looks_for(palette_kind palette, bool no_blink) {
  std::array<cell_look, 256> looks{};
  for (int a = 0; a < 256; ++a) {
    cell_colours c = colours_of(static_cast<std::uint8_t>(a), no_blink);
    cell_look& l = looks[a];
    if (c.blink) l.attributes |= A_BLINK;
    switch (palette) {
      case palette_kind::direct:
      case palette_kind::redefined:
      case palette_kind::ansi16:
        l.pair = pair_number(c.foreground, c.background);
        break;
      case palette_kind::ansi8:
        l.pair = ansi8_pair(c.foreground, c.background);
        if (c.foreground & 8) l.attributes |= A_BOLD;
        break;
      case palette_kind::monochrome:
        if (c.foreground & 8) l.attributes |= A_BOLD;
        if (c.background != 0 && (c.foreground & 7) == 0) l.attributes |= A_REVERSE;
        break;
    }
  }
  return looks;
}

colour_pairs::colour_pairs(bool no_blink) {
  if (has_colors()) start_color();
  palette_ = detect_palette();
  looks_ = looks_for(palette_, no_blink);
  // Pair 0 is no PC colour in these palettes, only the area around the screen: the terminal's own
  // colours, not the white on black ncurses would paint it with.
  if (palette_ == palette_kind::direct || palette_ == palette_kind::redefined ||
      palette_ == palette_kind::ansi16)
    use_default_colors();
  switch (palette_) {
    case palette_kind::monochrome:
      return;
    case palette_kind::ansi8:
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      for (int f = 0; f < 8; ++f)
        for (int b = 0; b < 8; ++b)
          if (int p = ansi8_pair(f, b); p != 0)
            init_extended_pair(p, ansi_colour(f), ansi_colour(b));
      return;
    case palette_kind::redefined:
      for (int c = 0; c < 16; ++c) {
        std::uint32_t rgb = pc_rgb(c);
        init_extended_color(first_redefined_colour + c, colour_level(rgb >> 16),
                            colour_level(rgb >> 8 & 0xFF), colour_level(rgb & 0xFF));
      }
      break;
    default:
      break;
  }
  for (int f = 0; f < 16; ++f)
    for (int b = 0; b < 16; ++b)
      init_extended_pair(pair_number(f, b), colour_number(palette_, f), colour_number(palette_, b));
}

}  // namespace terminal
