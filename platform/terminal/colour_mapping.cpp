// The PC palette and its mapping onto terminal colours.
#include "platform/terminal/colour_mapping.h"

#include "platform/pc/text_attribute.h"

namespace terminal {

// The attribute's fields, the palette and the ANSI order are the PC's own, kept once in
// text_attribute.h for every front end and picture.
cell_colours colours_of(std::uint8_t attribute, bool no_blink) {
  pc::cell_colours c = pc::colours_of(attribute, no_blink);
  return {c.foreground, c.background, c.blink};
}

std::uint32_t pc_rgb(int pc_colour) { return pc::text_palette[pc_colour & 0x0F]; }

int ansi_colour(int pc_colour) { return pc::ansi_colour(pc_colour & 0x0F); }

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
