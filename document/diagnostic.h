// A problem found in a document or a title: its place (1-based line and column) and what to do.
#pragma once

#include <string>
#include <string_view>

namespace document {

enum class severity { error, warning };

struct diagnostic {
  severity kind = severity::error;
  int line = 0;  // 0 when the problem has no place in the text
  int column = 0;
  std::string message;
};

// "file:line:column: message", "file:line:column: warning: message", or "file: message" without a
// place.
std::string format_diagnostic(std::string_view file, const diagnostic& problem);

}  // namespace document
