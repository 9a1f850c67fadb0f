// The PC screen as the run left it, written to the terminal's normal screen once the run is over,
// so that the last page stays in the scroll-back like any command's output.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/terminal/colour_mapping.h"

namespace terminal {

// How a printed cell looks: terminal colour numbers (-1: the terminal's default) and attributes.
struct printed_look {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const printed_look&) const = default;
};

// The look of an attribute byte in the scroll-back. Redefined colours are put back when the run
// ends, so that palette prints with the terminal's 16 colours in PC order.
printed_look printed_look_of(std::uint8_t attribute, palette_kind palette, bool no_blink);

// The 80 x 25 cells (character, attribute) as lines of terminal output, each ending in a newline:
// code page 437 glyphs in UTF-8, colours and attributes through the present terminfo entry, the
// attributes reset before every newline. Blanks on a black background at the end of a row and
// blank rows at the end of the screen are left out.
std::string final_screen_text(std::span<const std::uint8_t> cells, palette_kind palette,
                              bool no_blink);

}  // namespace terminal
