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

[[noreturn]] void fail(std::string_view token, std::size_t at, std::string_view why) {
  throw key_script_error(at, std::string(why) + ": " + std::string(token));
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
