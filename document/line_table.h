// The document header (three words) and the line table that follows the text.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace document {

struct document_header {
  std::uint16_t text_length = 0;
  std::int16_t entry_count = 0;  // lines + 1; the viewer compares it as signed
  std::uint16_t line_table_address = 0;
};

// Entry 0 is text_position, then the position after every CR LF pair; the last entry is the end
// entry, text_position + text.size(). The caller has made sure that text_position plus the text
// fits in 16 bits.
std::vector<std::uint16_t> build_line_table(std::span<const std::uint8_t> text,
                                            std::uint16_t text_position);

// The header for a text at text_position and its line table.
document_header make_document_header(std::span<const std::uint8_t> text,
                                     std::uint16_t text_position,
                                     std::span<const std::uint16_t> line_table);

}  // namespace document
