// Reading each line with the painter's markup rules and keeping what takes a column.
#include "document/plain_text.h"

#include "document/markup.h"

namespace document {

std::vector<std::uint8_t> plain_text(std::span<const std::uint8_t> text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = start;
    while (end < text.size() && text[end] != 0x0A) ++end;
    std::span<const std::uint8_t> body = text.subspan(start, end - start);
    for_each_markup_item(body, [&](const markup_item& item) {
      if (item.columns() == 0) return;
      out.push_back(item.value == 0xFF ? std::uint8_t(' ') : item.value);
    });
    out.insert(out.end(), {0x0D, 0x0A});
    start = end + 1;
  }
  return out;
}

}  // namespace document
