// The converter's UTF-8 over the one encoder and decoder of the cp437 library.
#include "authoring/utf8.h"

#include <cstdint>
#include <span>

#include "cp437/utf8.h"

namespace authoring {

bool decode_utf8(std::string_view text, std::vector<char32_t>& out, std::size_t* bad) {
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  for (std::size_t i = 0; i < bytes.size();) {
    cp437::utf8_step step = cp437::next_utf8(bytes, i);
    if (step.fault != cp437::utf8_fault::none) {
      if (bad) *bad = i;
      return false;
    }
    out.push_back(step.character);
    i += step.length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t c) { cp437::append_utf8(out, c); }

std::string to_utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

}  // namespace authoring
