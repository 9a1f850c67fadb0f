/*
 * Builds lines of coloured characters and turns the finished list into document bytes. The emitter
 * walks the lines in order and carries one state across them, the attribute stated last, so that a
 * colour code is written only where the colour changes. Block starts, footers and raw lines reset
 * that state to -1, which makes the next visible character state its colour again.
 */
#include "authoring/styled_line.h"

#include "authoring/utf8.h"
#include "cp437/cp437.h"

namespace authoring {
namespace {

// Every character reaching here has a byte; the small square stands in should one not.
void append_byte(std::string& out, char32_t c) {
  // A tilde passes through single here, unlike in append_cells, so the markup of a raw line keeps
  // its meaning.
  if (c < 0x80) {
    out += char(c);
    return;
  }
  auto byte = cp437::from_unicode(c);
  out += char(byte ? *byte : 0xFE);
}

void append_colour_code(std::string& out, std::uint8_t attribute) {
  constexpr const char* digits = "0123456789ABCDEF";
  out += '~';
  out += digits[attribute >> 4];
  out += digits[attribute & 0xF];
}

}  // namespace

std::vector<cell> cells_of(std::string_view text, std::uint8_t attribute) {
  std::vector<cell> out;
  out.reserve(text.size());
  for_each_character(text, [&](char32_t c) { out.push_back({c, attribute}); });
  return out;
}

styled_line text_line(int indent, std::vector<cell> cells, bool block_start) {
  styled_line line;
  line.indent = indent;
  line.cells = std::move(cells);
  // Trailing blanks go, wide ones too, so a line of nothing but blanks ends up empty: its width is
  // 0 and its indent is not written.
  line.block_start = block_start;
  while (!line.cells.empty() && is_blank(line.cells.back().ch)) line.cells.pop_back();
  return line;
}

int shown_width(const styled_line& line) {
  return line.cells.empty() ? 0 : line.indent + int(line.cells.size());
}

namespace {

// A text line's cells after its indent. `in_force` is the attribute stated last, or -1 for none.
void append_cells(std::string& out, const std::vector<cell>& cells, int& in_force) {
  constexpr const char* digits = "0123456789ABCDEF";
  std::size_t start = out.size();
  // The worst cell is a tilde in a new colour, 3 + 2 = 5 bytes; the surplus is cut off at the end.
  out.resize(start + 5 * cells.size());  // each cell at most a colour code and a doubled tilde
  char* at = out.data() + start;
  for (const cell& c : cells) {
    // A blank leaves the state alone, so the code waits for the next visible character: with 07 in
    // force, "a b" with b in 0F becomes "a ~0Fb".
    if (!is_blank(c.ch) && in_force != c.attribute) {
      *at++ = '~';
      *at++ = digits[c.attribute >> 4];
      *at++ = digits[c.attribute & 0xF];
      in_force = c.attribute;
    }
    if (c.ch < 0x80) {
      if (c.ch == U'~') *at++ = '~';
      *at++ = char(c.ch);
    } else {
      auto byte = cp437::from_unicode(c.ch);
      *at++ = char(byte ? *byte : 0xFE);
    }
  }
  out.resize(std::size_t(at - out.data()));
}

}  // namespace

std::string emit_document(const std::vector<styled_line>& lines,
                          std::optional<std::uint8_t> leading) {
  std::string out;
  // Room for the leading colour code; the 5 added per line covers CR LF and a three-byte marker.
  std::size_t bytes = 3;
  for (const styled_line& line : lines)
    bytes += std::size_t(line.indent) + line.cells.size() + line.raw.size() + 5;
  out.reserve(bytes + bytes / 8);  // colour codes
  int in_force = -1;
  if (leading) {
    append_colour_code(out, *leading);
    in_force = *leading;
  }
  for (const styled_line& line : lines) {
    switch (line.kind) {
      case line_kind::marker:
        if (line.label) out += std::string("~#") + *line.label;
        break;
      case line_kind::raw: {
        std::vector<char32_t> chars;
        decode_utf8(line.raw, chars);
        if (!chars.empty() && chars.back() == U'\r') chars.pop_back();  // a CR LF source
        for (char32_t c : chars) append_byte(out, c);
        in_force = -1;  // raw markup may set anything
        break;
      }
      case line_kind::text:
      case line_kind::footer:
        // The first line is exempt as a block start, so text in the leading attribute does not
        // state it a second time.
        if ((line.block_start && &line != &lines.front()) || line.kind == line_kind::footer)
          in_force = -1;
        if (!line.cells.empty()) out.append(std::size_t(line.indent), ' ');
        append_cells(out, line.cells, in_force);
        break;
    }
    // Written for every kind, even a marker without a label, so the line numbers that pagination
    // counted on hold in the output.
    out += "\r\n";
  }
  return out;
}

}  // namespace authoring
