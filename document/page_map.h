// The pages of a built document, found the way a reader meets them: a label marker line with a
// heading on the line below it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace document {

struct page_entry {
  int row = 0;  // the marker line, counted from 1 as the status row's Row shows it
  std::uint8_t label = 0;
  std::string heading;  // UTF-8, as shown, without leading and trailing blanks
};

// text: the document text in code page 437 with CR LF line ends. A page is a line that shows as
// a blank row and holds a label marker ('0' to '9'), followed by a line that shows text.
std::vector<page_entry> page_map_of(std::span<const std::uint8_t> text);

// One line per page: "  Row 155  F10  Part one: Reading a document", Row right-aligned.
std::string format_page_map(const std::vector<page_entry>& pages);

// "F1" to "F10" for a label '1' to '9' or '0'.
std::string key_of_label(std::uint8_t label);

}  // namespace document
