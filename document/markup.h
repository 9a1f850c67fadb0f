// The markup inside a line body, read from left to right the way the viewer's line painter reads
// it: colour codes, label markers, escaped tildes, and tildes that show or vanish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace document {

inline constexpr std::uint8_t tilde = 0x7E;
inline constexpr std::uint8_t number_sign = 0x23;

// 0-9, A-F, a-f; no byte from 0x80 up.
constexpr bool is_hex_digit(std::uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f');
}
constexpr int hex_value(std::uint8_t b) { return b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10; }

enum class item_kind {
  character,          // any byte but a tilde that starts markup; one column
  escaped_tilde,      // "~~": one tilde, one column
  shown_tilde,        // a tilde before a byte that starts no markup (or at the end): one column
  colour_code,        // "~" and two hex digits: sets the attribute, no column
  label_marker,       // "~#" and any label byte: no column
  unfinished_marker,  // "~#" at the end of the body: the painter takes the CR as label byte
  dropped_tilde,      // "~" and one hex digit: the tilde vanishes, the digit follows as a character
};

struct markup_item {
  item_kind kind = item_kind::character;
  std::size_t offset = 0;  // of the item's first byte in the body
  std::size_t size = 1;    // bytes the item takes
  std::uint8_t value = 0;  // shown byte, attribute or label character
  int columns() const {
    return kind == item_kind::character || kind == item_kind::escaped_tilde ||
                   kind == item_kind::shown_tilde
               ? 1
               : 0;
  }
};

// The item that starts at offset (< body.size()). The body is a line without its CR LF.
markup_item read_markup_item(std::span<const std::uint8_t> body, std::size_t offset);

// Calls visit(item) for each item from the start of the body, stopping where the painter stops:
// at the end of the body or at a CR or LF inside it.
template <class visitor>
void for_each_markup_item(std::span<const std::uint8_t> body, visitor&& visit) {
  std::size_t offset = 0;
  while (offset < body.size() && body[offset] != 0x0D && body[offset] != 0x0A) {
    markup_item item = read_markup_item(body, offset);
    visit(item);
    offset += item.size;
  }
}

// The function key that reaches a label character: 1 to 9 for F1 to F9, 10 (F10) for '0', and 0
// for any other character, which no key reaches.
constexpr int label_function_key(std::uint8_t label) {
  return label == '0' ? 10 : label >= '1' && label <= '9' ? label - '0' : 0;
}

// The attribute of a colour code at the start of the text, as start-up and Home apply it.
bool leading_colour_code(std::span<const std::uint8_t> text, std::uint8_t& attribute);

}  // namespace document
