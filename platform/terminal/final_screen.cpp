// The last screen as terminal text, through terminfo so any terminal that can draw gets its own
// sequences.
#include "platform/terminal/final_screen.h"

#include <curses.h>
#include <term.h>

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "platform/pc/machine.h"

namespace terminal {
namespace {

bool blank_character(std::uint8_t c) { return c == 0x00 || c == 0x20 || c == 0xFF; }

void append_capability(std::string& out, const char* name) {
  const char* s = tigetstr(name);
  if (s != nullptr && s != reinterpret_cast<const char*>(-1)) out += s;
}

void append_colour(std::string& out, const char* name, int colour) {
  const char* s = tigetstr(name);
  if (colour < 0 || s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
  if (const char* sequence = tiparm(s, colour)) out += sequence;
}

void append_look(std::string& out, const printed_look& look) {
  append_capability(out, "sgr0");
  if (look.bold) append_capability(out, "bold");
  if (look.blink) append_capability(out, "blink");
  if (look.reverse) append_capability(out, "rev");
  append_colour(out, "setaf", look.foreground);
  append_colour(out, "setab", look.background);
}

}  // namespace

printed_look printed_look_of(std::uint8_t attribute, palette_kind palette, bool no_blink) {
  cell_colours c = colours_of(attribute, no_blink);
  printed_look look;
  look.blink = c.blink;
  switch (palette) {
    case palette_kind::direct:
      look.foreground = static_cast<int>(pc_rgb(c.foreground));
      look.background = static_cast<int>(pc_rgb(c.background));
      break;
    case palette_kind::redefined:
    case palette_kind::ansi16:
      look.foreground = ansi_colour(c.foreground);
      look.background = ansi_colour(c.background);
      break;
    case palette_kind::ansi8:
      look.foreground = ansi_colour(c.foreground & 7);
      look.background = ansi_colour(c.background & 7);
      look.bold = (c.foreground & 8) != 0;
      break;
    case palette_kind::monochrome:
      look.bold = (c.foreground & 8) != 0;
      look.reverse = c.background != 0 && (c.foreground & 7) == 0;
      break;
  }
  return look;
}

std::string final_screen_text(std::span<const std::uint8_t> cells, palette_kind palette,
                              bool no_blink) {
  auto cell = [&](int row, int column) {
    return cells.subspan(static_cast<std::size_t>(row * pc::screen_columns + column) * 2, 2);
  };
  auto blank = [&](int row, int column) {
    auto c = cell(row, column);
    return blank_character(c[0]) && colours_of(c[1], no_blink).background == 0;
  };
  int widths[pc::screen_rows] = {};
  int rows = 0;
  for (int r = 0; r < pc::screen_rows; ++r) {
    int w = pc::screen_columns;
    while (w > 0 && blank(r, w - 1)) --w;
    widths[r] = w;
    if (w > 0) rows = r + 1;
  }
  std::string out;
  const printed_look plain;
  for (int r = 0; r < rows; ++r) {
    printed_look current = plain;
    for (int c = 0; c < widths[r]; ++c) {
      auto bytes = cell(r, c);
      printed_look look = printed_look_of(bytes[1], palette, no_blink);
      if (look != current) append_look(out, look);
      current = look;
      cp437::append_utf8(out, cp437::glyph(bytes[0]));
    }
    if (current != plain) append_capability(out, "sgr0");
    out += '\n';
  }
  return out;
}

}  // namespace terminal
