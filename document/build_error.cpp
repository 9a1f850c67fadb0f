// build_error's text: the place in front of the message, as a compiler writes it.
#include "document/build_error.h"

namespace document {
namespace {

std::string with_place(int line, int column, const std::string& message) {
  if (line <= 0) return message;
  return std::to_string(line) + ':' + std::to_string(column) + ": " + message;
}

}  // namespace

build_error::build_error(int line, int column, const std::string& message)
    : std::runtime_error(with_place(line, column, message)),
      line_(line),
      column_(column),
      message_(message) {}

build_error::build_error(const diagnostic& problem)
    : build_error(problem.line, problem.column, problem.message) {}

}  // namespace document
