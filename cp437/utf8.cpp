// The UTF-8 encoder and decoder.
#include "cp437/utf8.h"

namespace cp437 {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

utf8_step next_utf8(std::span<const std::uint8_t> source, std::size_t at) {
  std::uint8_t lead = source[at];
  if (lead < 0x80) return {lead, 1, utf8_fault::none};
  std::size_t length = lead >= 0xF8   ? 0
                       : lead >= 0xF0 ? 4
                       : lead >= 0xE0 ? 3
                       : lead >= 0xC0 ? 2
                                      : 0;
  if (length == 0) return {0, 1, utf8_fault::stray_byte};
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= source.size() || (source[at + k] & 0xC0) != 0x80) {
      return {0, k, utf8_fault::cut_short};
    }
    c = (c << 6) | (source[at + k] & 0x3F);
  }
  static constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length]) return {c, length, utf8_fault::overlong};
  if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return {c, length, utf8_fault::not_a_character};
  return {c, length, utf8_fault::none};
}

}  // namespace cp437
