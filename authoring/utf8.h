// UTF-8 to characters and back, for the converter's own text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cp437/utf8.h"

namespace authoring {

// Calls each(c) for every character of the text up to its first invalid sequence; false there,
// with `bad` (when given) set to its byte offset.
template <typename per_character>
bool for_each_character(std::string_view text, per_character each, std::size_t* bad = nullptr) {
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] < 0x80) {
      each(char32_t(bytes[i++]));
      continue;
    }
    cp437::utf8_step step = cp437::next_utf8(bytes, i);
    if (step.fault != cp437::utf8_fault::none) {
      if (bad) *bad = i;
      return false;
    }
    each(step.character);
    i += step.length;
  }
  return true;
}

// False at the first invalid sequence; `bad` (when given) gets its byte offset.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out, std::size_t* bad = nullptr);
void append_utf8(std::string& out, char32_t c);
std::string to_utf8(const std::u32string& text);

}  // namespace authoring
