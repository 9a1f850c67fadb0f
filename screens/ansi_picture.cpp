// ANSI text of a screen.
#include "screens/ansi_picture.h"

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "platform/pc/text_attribute.h"

namespace screens {

std::string ansi_picture(const text_screen& screen, const picture_options& options) {
  std::string out;
  for (int row = 0; row < rows; ++row) {
    int current = -1;
    for (int column = 0; column < columns; ++column) {
      std::uint8_t attribute = screen.attribute(row, column);
      if (attribute != current) {
        current = attribute;
        pc::cell_colours c = pc::colours_of(attribute, options.no_blink);
        int fg = pc::ansi_colour(c.foreground), bg = pc::ansi_colour(c.background);
        out += "\x1b[0;" + std::to_string(fg < 8 ? 30 + fg : 82 + fg) + ";" +
               std::to_string(bg < 8 ? 40 + bg : 92 + bg) + (c.blink ? ";5m" : "m");
      }
      cp437::append_utf8(out, cp437::glyph(screen.character(row, column)));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace screens
