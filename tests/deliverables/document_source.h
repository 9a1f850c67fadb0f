// A deliverable's title and document as its program file holds them, extracted by the build
// (UTF-8, LF line ends), and what the markup rules make of them: the label markers, the colour
// codes and the text a line shows.
#pragma once

#include <string>
#include <vector>

namespace deliverables_test {

struct label_marker {
  int line;
  char label;
  bool operator==(const label_marker&) const = default;
};

struct document_source {
  std::string title;               // without its line end
  std::vector<std::string> lines;  // without their line ends
  std::string raw;                 // the extracted document file's bytes
};

// name: "guide", "companion" or "agreement".
document_source read_source(const std::string& name);

// Every label marker, in text order: a tilde, a number sign and its label character.
std::vector<label_marker> markers_of(const std::vector<std::string>& lines);

// The colour codes of a line (the two hex digits of each, as written).
std::vector<std::string> colour_codes_of(const std::string& line);

// What the painter shows of a line from its first byte, as UTF-8: markup removed, an escaped tilde
// as one tilde, a lone tilde as itself, every other character as its screen glyph (a form feed as
// U+2640), trailing blanks removed.
std::string shown_text(const std::string& line);

// The text as the program file holds it: each line's characters in code page 437, then CR LF.
std::string code_page_text(const std::vector<std::string>& lines);

}  // namespace deliverables_test
