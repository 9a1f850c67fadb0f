// Source texts to code page 437 bytes and back: UTF-8 mapped through the code page's 256 glyphs,
// or code page 437 bytes taken as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/diagnostic.h"

namespace document {

enum class text_encoding { utf8, cp437 };

// "utf-8" or "cp437"; false for anything else.
bool parse_encoding(std::string_view name, text_encoding& encoding);

struct decoded_text {
  std::vector<std::uint8_t> bytes;
  std::vector<diagnostic> errors;  // invalid UTF-8 and characters with no code page 437 byte
  bool skipped_bom = false;
};

// A document source. UTF-8: a leading byte order mark is skipped, every LF not after a CR becomes
// CR LF (a CR is kept as it is, so a lone CR is left for validation to find), a last line without
// a line end gets its CR LF, and each character becomes its code page 437 byte; an error names
// line, column (in characters) and the character, also for the glyphs whose bytes are CR and LF
// (U+266A, U+25D9), which cannot stand inside a line. cp437: the bytes as they are.
decoded_text decode_document(std::span<const std::uint8_t> source, text_encoding encoding);

// A title: as a document, but line ends are not converted.
decoded_text decode_title(std::span<const std::uint8_t> source, text_encoding encoding);

// Code page 437 bytes as UTF-8, each byte as its glyph; TAB and form feed stay control characters,
// as sources write them. With lf_line_ends, every CR LF becomes LF.
std::string cp437_to_utf8(std::span<const std::uint8_t> bytes, bool lf_line_ends);

}  // namespace document
