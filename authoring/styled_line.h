// A line of the document being laid out: characters with their attributes, a label marker line,
// or a raw line copied as written, and its emission as document text with colour codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace authoring {

inline constexpr char32_t wide_blank = U'\u00A0';  // the 0xFF blank that justification adds

struct cell {
  char32_t ch = U' ';
  std::uint8_t attribute = 0x07;
  bool code_span = false;       // a blank of a code span: justification leaves it as it is
  bool note_reference = false;  // "[3]" after a link: no part of a heading's name in menus
};

inline bool is_blank(char32_t c) { return c == U' ' || c == wide_blank; }

enum class line_kind { text, marker, raw, footer };

struct styled_line {
  line_kind kind = line_kind::text;
  int indent = 0;  // blanks before the cells
  std::vector<cell> cells;
  std::optional<char> label;  // marker lines: '0' to '9', or none for a blank opening row
  std::string raw;            // raw lines: document text, markup included, as UTF-8
  bool block_start = false;   // readers may arrive here: state every attribute afresh

  static styled_line blank() { return {}; }
};

styled_line text_line(int indent, std::vector<cell> cells, bool block_start);

// The characters of a UTF-8 text, all in one attribute: a title, a menu entry, a footer.
std::vector<cell> cells_of(std::string_view text, std::uint8_t attribute);

// The lines as document text: code page 437 bytes, each line ending with CR LF. A colour code goes
// before a character whose attribute differs from the one in force, which holds across lines and is
// forgotten at every block start; blanks take none. A tilde is written "~~".
std::string emit_document(const std::vector<styled_line>& lines,
                          std::optional<std::uint8_t> leading);

// The width of a line on screen, its indent included.
int shown_width(const styled_line& line);

}  // namespace authoring
