// Building a program file from a title and a document text (both code page 437 bytes), and reading
// one back.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace document {

// A document or title that cannot be built; what() is "line:column: message" where a place applies.
class build_error : public std::runtime_error {
 public:
  build_error(int line, int column, const std::string& message);
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_;
  int column_;
};

// The whole program file: MZ header, viewer bytes, title field, header, text, line table.
// Throws build_error for a title over 80 characters or a text that breaks a document rule.
std::vector<std::uint8_t> build_program_file(std::span<const std::uint8_t> title,
                                             std::span<const std::uint8_t> text);

struct program_contents {
  std::vector<std::uint8_t> title;  // without its NUL padding
  std::vector<std::uint8_t> text;
};

// Throws std::runtime_error saying why when the file is not one of ours.
program_contents read_program_file(std::span<const std::uint8_t> file);

}  // namespace document
