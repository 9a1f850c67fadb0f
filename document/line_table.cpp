// The line table: one entry per line start and the end entry, so that the viewer never scans for
// line ends.
#include "document/line_table.h"

#include <stdexcept>

namespace document {

std::vector<std::uint16_t> build_line_table(std::span<const std::uint8_t> text,
                                            std::uint16_t text_position) {
  if (text_position + text.size() > 0xFFFF) {
    throw std::logic_error("line table: the text does not fit in the segment");
  }
  std::vector<std::uint16_t> entries{text_position};
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == 0x0D && text[i + 1] == 0x0A) {
      entries.push_back(std::uint16_t(text_position + i + 2));
      ++i;
    }
  }
  // A text that does not end in CR LF (refused by validation) still gets its end entry.
  if (entries.back() != text_position + text.size()) {
    entries.push_back(std::uint16_t(text_position + text.size()));
  }
  return entries;
}

document_header make_document_header(std::span<const std::uint8_t> text,
                                     std::uint16_t text_position,
                                     std::span<const std::uint16_t> line_table) {
  return {std::uint16_t(text.size()), std::int16_t(line_table.size()),
          std::uint16_t(text_position + text.size())};
}

}  // namespace document
