// Checking a document text (code page 437 bytes) against the rules the viewer relies on.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/diagnostic.h"

namespace document {

// Every problem, in text order: errors for a lone CR or LF, a last line without CR LF, a label
// character that is a tilde, CR or LF, and a document too large to end below the stack reserve;
// warnings for a tilde before a single hex digit, and the layout warnings: TAB bytes (shown as a
// glyph), text past column 1100 (which no view reaches), and label markers no key reaches first
// (another character than 0 to 9, or a second marker of one character in a line). Layout warnings
// of one kind name the first ten lines and count the rest. Lines count from 1, a new one after
// every LF; columns count bytes from 1.
std::vector<diagnostic> validate_document(std::span<const std::uint8_t> text);

bool has_errors(const std::vector<diagnostic>& problems);

}  // namespace document
