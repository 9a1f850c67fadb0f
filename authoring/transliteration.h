// Characters that code page 437 lacks: each found at its line and column, and with
// transliteration the common ones replaced by look-alikes that it has.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/diagnostic.h"

namespace authoring {

// The code page 437 stand-in for a character, such as "--" for an em dash; none when there is
// no usual one.
std::optional<std::string_view> replacement_for(char32_t c);

struct checked_source {
  std::string text;  // UTF-8, every character in code page 437
  // Errors for invalid UTF-8 and characters without a byte; with transliteration, one warning per
  // kind replaced, at its first place, with its count.
  std::vector<document::diagnostic> problems;
};

checked_source check_characters(std::string_view source, bool transliterate);

}  // namespace authoring
