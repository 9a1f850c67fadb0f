// Tab expansion with the painter's column count.
#include "document/tab_expansion.h"

#include "document/markup.h"

namespace document {

std::vector<std::uint8_t> expand_tabs(std::span<const std::uint8_t> text, int stop) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != 0x0D && text[end] != 0x0A) ++end;
    auto body = text.subspan(start, end - start);
    int column = 0;
    for_each_markup_item(body, [&](const markup_item& item) {
      if (item.kind == item_kind::character && item.value == 0x09) {
        int blanks = stop - column % stop;
        out.insert(out.end(), std::size_t(blanks), std::uint8_t(' '));
        column += blanks;
        return;
      }
      out.insert(out.end(), body.begin() + item.offset, body.begin() + item.offset + item.size);
      column += item.columns();
    });
    // The line end, or a lone CR or LF, stays for validation to judge.
    start = end;
    if (start < text.size()) out.push_back(text[start++]);
  }
  return out;
}

}  // namespace document
