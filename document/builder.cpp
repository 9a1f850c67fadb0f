// The builder: decoding and checking both inputs before the program file is assembled.
#include "document/builder.h"

#include <algorithm>
#include <optional>

#include "document/build_error.h"
#include "document/program_file.h"
#include "document/tab_expansion.h"
#include "document/title_field.h"
#include "document/validation.h"

namespace document {

build_result build_program(std::span<const std::uint8_t> title_source,
                           std::span<const std::uint8_t> document_source, text_encoding encoding,
                           int tab_stop) {
  return build_program(title_source, encoding, document_source, encoding, tab_stop);
}

build_result build_program(std::span<const std::uint8_t> title_source, text_encoding title_encoding,
                           std::span<const std::uint8_t> document_source,
                           text_encoding document_encoding, int tab_stop) {
  build_result result;
  bool failed = false;
  auto note = [&](build_input input, const std::vector<diagnostic>& problems) {
    for (const diagnostic& problem : problems) {
      failed = failed || problem.kind == severity::error;
      result.diagnostics.push_back({input, problem});
    }
  };

  decoded_text title = decode_title(title_source, title_encoding);
  note(build_input::title, title.errors);
  std::optional<title_field> field;
  if (title.errors.empty()) {
    try {
      field = make_title_field(title.bytes);
    } catch (const build_error& error) {
      note(build_input::title, {error.as_diagnostic()});
    }
  }

  decoded_text text = decode_document(document_source, document_encoding);
  if (tab_stop > 0) text.bytes = expand_tabs(text.bytes, tab_stop);
  std::vector<diagnostic> document_problems = text.errors;
  for (auto& problem : validate_document(text.bytes)) document_problems.push_back(problem);
  std::stable_sort(document_problems.begin(), document_problems.end(),
                   [](const diagnostic& a, const diagnostic& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  note(build_input::document, document_problems);

  if (failed) return result;
  result.file = assemble_program_file(*field, text.bytes);
  note(build_input::program_file, type_listing_warnings(result.file));
  return result;
}

}  // namespace document
