// The error a build stops with: a title or document that cannot become a program file.
#pragma once

#include <stdexcept>
#include <string>

#include "document/diagnostic.h"

namespace document {

// what() is "line:column: message" where a place applies (line > 0), else the message alone.
class build_error : public std::runtime_error {
 public:
  build_error(int line, int column, const std::string& message);
  explicit build_error(const diagnostic& problem);
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& message() const { return message_; }
  diagnostic as_diagnostic() const { return {severity::error, line_, column_, message_}; }

 private:
  int line_;
  int column_;
  std::string message_;
};

}  // namespace document
