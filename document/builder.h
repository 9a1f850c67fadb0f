// The builder: a title and a document source, as written, become a program file or the
// diagnostics that say why not, each tagged with the input it belongs to.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/diagnostic.h"
#include "document/encoding.h"

namespace document {

enum class build_input {
  title,
  document,
  program_file,  // the file as built, e.g. a 0x1A early in its header; no place in either input
};

struct build_diagnostic {
  build_input input;
  diagnostic problem;
};

struct build_result {
  std::vector<std::uint8_t> file;             // empty when an error stopped the build
  std::vector<build_diagnostic> diagnostics;  // errors and warnings, by input, in text order
  bool built() const { return !file.empty(); }
};

// Decodes both sources (see decode_title and decode_document), expands the document's TABs to
// stops tab_stop columns apart when tab_stop > 0 (see expand_tabs), checks the title field and the
// document rules, and assembles the program file when nothing is wrong. Every problem of both
// inputs is returned at once. The document is checked against its rules also when it did not
// decode, since the decoder keeps every line and column in place.
build_result build_program(std::span<const std::uint8_t> title_source,
                           std::span<const std::uint8_t> document_source, text_encoding encoding,
                           int tab_stop = 0);

// As above, with the title and the document each in its own encoding: a document made by the
// Markdown layer is code page 437 already, while its title is as the writer typed it.
build_result build_program(std::span<const std::uint8_t> title_source, text_encoding title_encoding,
                           std::span<const std::uint8_t> document_source,
                           text_encoding document_encoding, int tab_stop = 0);

}  // namespace document
