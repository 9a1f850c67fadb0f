// Reading one markup item, with the painter's rules for every byte after a tilde.
#include "document/markup.h"

namespace document {

markup_item read_markup_item(std::span<const std::uint8_t> body, std::size_t offset) {
  std::uint8_t b = body[offset];
  if (b != tilde) return {item_kind::character, offset, 1, b};
  if (offset + 1 >= body.size()) return {item_kind::shown_tilde, offset, 1, tilde};
  std::uint8_t next = body[offset + 1];
  if (next == tilde) return {item_kind::escaped_tilde, offset, 2, tilde};
  if (next == number_sign) {
    if (offset + 2 >= body.size()) return {item_kind::unfinished_marker, offset, 2, 0x0D};
    return {item_kind::label_marker, offset, 3, body[offset + 2]};
  }
  if (is_hex_digit(next)) {
    if (offset + 2 < body.size() && is_hex_digit(body[offset + 2])) {
      auto attribute = std::uint8_t(16 * hex_value(next) + hex_value(body[offset + 2]));
      return {item_kind::colour_code, offset, 3, attribute};
    }
    return {item_kind::dropped_tilde, offset, 1, next};
  }
  return {item_kind::shown_tilde, offset, 1, tilde};
}

bool leading_colour_code(std::span<const std::uint8_t> text, std::uint8_t& attribute) {
  if (text.size() < 3 || text[0] != tilde || !is_hex_digit(text[1]) || !is_hex_digit(text[2])) {
    return false;
  }
  attribute = std::uint8_t(16 * hex_value(text[1]) + hex_value(text[2]));
  return true;
}

}  // namespace document
