// Key scripts: keys separated by blanks. A token is a key name (Esc, PgDn, Shift+F1, Ctrl+X, a
// single character), quoted text ("lpt1", with \" and \\ inside) typed one character at a time, or
// key:0xSSCC for a raw key word.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A script that does not parse; the message names the token and its column (from 1). offset is
// the token's place in the script and reason what is wrong with it, for a caller that names the
// place its own way (line and column in a file).
class key_script_error : public std::runtime_error {
 public:
  key_script_error(std::size_t at, const std::string& why)
      : std::runtime_error("key script, column " + std::to_string(at + 1) + ": " + why),
        offset(at),
        reason(why) {}
  std::size_t offset;
  std::string reason;
};

std::vector<std::uint16_t> parse_key_script(std::string_view script);

}  // namespace pc
