// UTF-8 to characters and back, for the converter's own text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace authoring {

// False at the first invalid sequence; `bad` (when given) gets its byte offset.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out, std::size_t* bad = nullptr);
void append_utf8(std::string& out, char32_t c);
std::string to_utf8(const std::u32string& text);

}  // namespace authoring
