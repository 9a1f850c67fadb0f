#include "authoring/styled_line.h"

#include "authoring/utf8.h"
#include "cp437/cp437.h"

namespace authoring {
namespace {

// Every character reaching here has a byte; the small square stands in should one not.
void append_byte(std::string& out, char32_t c) {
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
  line.block_start = block_start;
  while (!line.cells.empty() && is_blank(line.cells.back().ch)) line.cells.pop_back();
  return line;
}

int shown_width(const styled_line& line) {
  return line.cells.empty() ? 0 : line.indent + int(line.cells.size());
}

std::string emit_document(const std::vector<styled_line>& lines,
                          std::optional<std::uint8_t> leading) {
  std::string out;
  std::size_t cells = 0;
  for (const styled_line& line : lines) cells += line.cells.size() + line.raw.size();
  out.reserve(cells + 2 * lines.size());
  std::optional<std::uint8_t> in_force;
  if (leading) {
    append_colour_code(out, *leading);
    in_force = leading;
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
        in_force.reset();  // raw markup may set anything
        break;
      }
      case line_kind::text:
      case line_kind::footer:
        if ((line.block_start && &line != &lines.front()) || line.kind == line_kind::footer)
          in_force.reset();
        if (!line.cells.empty()) out.append(line.indent, ' ');
        for (const cell& c : line.cells) {
          if (!is_blank(c.ch) && in_force != c.attribute) {
            append_colour_code(out, c.attribute);
            in_force = c.attribute;
          }
          if (c.ch == U'~') out += '~';
          append_byte(out, c.ch);
        }
        break;
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace authoring
