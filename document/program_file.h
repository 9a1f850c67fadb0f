// Building a program file from a title and a document text (both code page 437 bytes), and reading
// one back.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/build_error.h"
#include "document/diagnostic.h"
#include "document/line_table.h"
#include "document/mz_header.h"
#include "document/title_field.h"

namespace document {

// The whole program file from code page 437 bytes: MZ header, viewer bytes, title field, header,
// text, line table. Throws build_error for a title over 80 characters or a text that breaks a
// document rule; warnings are dropped (builder.h returns them, for sources as written).
std::vector<std::uint8_t> build_program_file(std::span<const std::uint8_t> title,
                                             std::span<const std::uint8_t> text);

// The program file around a title field and a text that meets the document rules (unchecked).
std::vector<std::uint8_t> assemble_program_file(const title_field& title,
                                                std::span<const std::uint8_t> text);

// A warning for a 0x1A byte before the banner, which would end a TYPE listing of the file early;
// none for most files.
std::vector<diagnostic> type_listing_warnings(std::span<const std::uint8_t> file);

struct program_contents {
  std::vector<std::uint8_t> title;  // without its NUL padding
  std::vector<std::uint8_t> text;
};

// A file that is not a program file of this viewer; what() says why.
class not_our_program : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws not_our_program (a std::runtime_error) saying why when the file is not one of ours.
program_contents read_program_file(std::span<const std::uint8_t> file);

// Everything a program file holds, for inspection.
struct program_fields {
  std::size_t file_size = 0;
  std::size_t image_size = 0;
  mz_header mz;
  document_header header;
  title_field title{};
  std::vector<std::uint8_t> text;
  std::vector<std::uint16_t> line_table;
  std::uint32_t image_end = 0;
};

// Reads and checks a program file: the MZ fields against the file size, the fixed viewer bytes, the
// document header's invariants and the line table against the text. Throws not_our_program.
program_fields inspect_program_file(std::span<const std::uint8_t> file);

}  // namespace document
