// Documents that obey every rule the viewer relies on, made from a seed: each kind stresses one
// corner (dense markup, long lines, many short lines, empty lines, the largest that fits, one line,
// no line), and every one is refused by nothing in the builder.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace properties {

enum class document_kind {
  dense_markup,
  long_lines,
  short_lines,
  empty_lines,
  around_one_page,  // 0 to 30 lines: the fit threshold of 22 lines and the first pages
  largest,          // the image ends exactly at the stack reserve
  one_line,
  no_line,
  mixed,
  marker_past_32k,  // one long line with label markers beyond byte 32767
};

const char* kind_name(document_kind kind);

struct generated_document {
  std::string title;                // up to 80 bytes, no CR or LF
  std::string text;                 // code page 437 bytes, lines ending in CR LF
  std::vector<std::string> bodies;  // the lines without their CR LF
};

generated_document generate_document(document_kind kind, std::mt19937_64& random);

}  // namespace properties
