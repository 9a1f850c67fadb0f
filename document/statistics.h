// Figures about a document text, counted the way the viewer reads it: lines split at CR LF, markup
// read as the line painter reads it from column 0.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace document {

struct label_marker_place {
  int line = 0;
  std::uint8_t label = 0;
  bool operator==(const label_marker_place&) const = default;
};

struct document_statistics {
  int lines = 0;  // a last line without CR LF counts too
  int empty_lines = 0;
  int longest_line_length = 0;  // bytes before its CR LF
  int longest_line = -1;        // the first line of that length; -1 for an empty text
  int wide_lines = 0;           // more than 80 shown columns
  int wide_only_through_trailing_blanks = 0;
  std::vector<int> wide_lines_with_text_past_column_80;  // the others
  std::optional<std::uint8_t> leading_colour_code;
  int colour_codes = 0;  // the leading one included
  std::map<std::uint8_t, int> colour_codes_by_attribute;
  std::vector<int> colour_code_past_column_80_lines;  // one entry per such code
  std::vector<label_marker_place> label_markers;
  int escaped_tildes = 0;
  std::vector<int> shown_tilde_lines;    // one entry per tilde shown as itself
  std::vector<int> dropped_tilde_lines;  // one entry per tilde before a single hex digit
  int form_feeds = 0;
  int high_bytes = 0;  // 0x80 and up
  int ff_bytes = 0;
  int nul_bytes = 0;
  int tab_bytes = 0;
  int eof_bytes = 0;  // 0x1A
};

document_statistics compute_statistics(std::span<const std::uint8_t> text);

}  // namespace document
