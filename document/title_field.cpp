// Centring a title in its field and taking it out again.
#include "document/title_field.h"

#include <algorithm>
#include <string>

#include "document/build_error.h"

namespace document {

title_field make_title_field(std::span<const std::uint8_t> title) {
  auto line_break = std::find_if(title.begin(), title.end(),
                                 [](std::uint8_t b) { return b == 0x0D || b == 0x0A; });
  if (line_break != title.end()) {
    throw build_error(1, int(line_break - title.begin()) + 1,
                      "the title is one line of the top screen row; remove this line break");
  }
  if (title.size() > title_field_size) {
    throw build_error(1, int(title_field_size) + 1,
                      "the title is " + std::to_string(title.size()) +
                          " characters long; the title row holds 80: shorten it by " +
                          std::to_string(title.size() - title_field_size));
  }
  title_field field{};
  std::size_t before = (title_field_size - title.size()) / 2;
  std::copy(title.begin(), title.end(), field.begin() + before);
  return field;
}

std::vector<std::uint8_t> title_from_field(std::span<const std::uint8_t, title_field_size> field) {
  auto first = std::find_if(field.begin(), field.end(), [](std::uint8_t b) { return b != 0; });
  auto last = std::find_if(field.rbegin(), field.rend(), [](std::uint8_t b) { return b != 0; });
  if (first == field.end()) return {};
  return {first, last.base()};
}

}  // namespace document
