// The one way a diagnostic is written for a reader.
#include "document/diagnostic.h"

namespace document {

std::string format_diagnostic(std::string_view file, const diagnostic& problem) {
  std::string out(file);
  if (problem.line > 0) {
    out += ':' + std::to_string(problem.line) + ':' + std::to_string(problem.column);
  }
  out += ": ";
  if (problem.kind == severity::warning) out += "warning: ";
  out += problem.message;
  return out;
}

}  // namespace document
