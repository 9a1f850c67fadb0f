// The converter's UTF-8 over the one encoder and decoder of the cp437 library.
#include "authoring/utf8.h"

namespace authoring {

bool decode_utf8(std::string_view text, std::vector<char32_t>& out, std::size_t* bad) {
  if (out.empty()) out.reserve(text.size());
  return for_each_character(
      text, [&](char32_t c) { out.push_back(c); }, bad);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80)
    out += char(c);
  else
    cp437::append_utf8(out, c);
}

std::string to_utf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

}  // namespace authoring
