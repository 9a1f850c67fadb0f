// Parsing key scripts into key words.
#include "platform/pc/key_script.h"

#include <string>

#include "platform/pc/key_names.h"

namespace pc {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the UTF-8 sequence at the start of text, or 0 when it is none.
std::size_t utf8_length(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5 || length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  if (length == 3 && lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
  if (length == 3 && lead == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
  if (length == 4 && lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
  if (length == 4 && lead == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
  return length;
}

// A token as a message may show it: control bytes and bytes that are no UTF-8 as \xHH, so that a
// script's bytes never reach a terminal raw.
std::string shown(std::string_view token) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < token.size();) {
    unsigned char c = static_cast<unsigned char>(token[i]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(char(c));
      ++i;
    } else if (std::size_t n = c >= 0x80 ? utf8_length(token.substr(i)) : 0) {
      out.append(token.substr(i, n));
      i += n;
    } else {
      out += "\\x";
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
      ++i;
    }
  }
  return out;
}

[[noreturn]] void fail(std::string_view token, std::size_t at, std::string_view why) {
  throw key_script_error(at, std::string(why) + ": " + shown(token));
}

}  // namespace

std::vector<std::uint16_t> parse_key_script(std::string_view script) {
  std::vector<std::uint16_t> keys;
  std::size_t i = 0;
  while (i < script.size()) {
    if (is_blank(script[i])) {
      ++i;
      continue;
    }
    std::size_t start = i;
    if (script[i] == '"' && i + 1 < script.size() && !is_blank(script[i + 1])) {
      // Quoted text runs to the next unescaped quote; blanks inside are typed too.
      ++i;
      std::vector<std::uint16_t> typed;
      bool closed = false;
      while (i < script.size()) {
        char c = script[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c == '\\' && i + 1 < script.size() && (script[i + 1] == '"' || script[i + 1] == '\\'))
          c = script[++i];
        auto key = key_for_character(c);
        if (!key) fail(script.substr(start, i + 1 - start), i, "no key types this character");
        typed.push_back(*key);
        ++i;
      }
      if (!closed) fail(script.substr(start), start, "quoted text without its closing quote");
      if (i < script.size() && !is_blank(script[i])) {
        std::size_t end = i;
        while (end < script.size() && !is_blank(script[end])) ++end;
        fail(script.substr(start, end - start), start, "quoted text must be followed by a blank");
      }
      keys.insert(keys.end(), typed.begin(), typed.end());
      continue;
    }
    while (i < script.size() && !is_blank(script[i])) ++i;
    std::string_view token = script.substr(start, i - start);
    if (token.size() > 4 && (token.substr(0, 4) == "key:" || token.substr(0, 4) == "KEY:")) {
      std::string_view digits = token.substr(4);
      if (digits.size() != 6 || digits[0] != '0' || (digits[1] != 'x' && digits[1] != 'X'))
        fail(token, start, "a raw key is key:0x and four hex digits");
      std::uint16_t word = 0;
      for (char c : digits.substr(2)) {
        int v = hex_value(c);
        if (v < 0) fail(token, start, "a raw key is key:0x and four hex digits");
        word = std::uint16_t(word << 4 | v);
      }
      keys.push_back(word);
      continue;
    }
    auto key = key_named(token);
    if (!key) fail(token, start, "unknown key");
    keys.push_back(*key);
  }
  return keys;
}

}  // namespace pc
