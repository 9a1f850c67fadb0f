// Key scripts: keys separated by blanks. A token is a key name (Esc, PgDn, Shift+F1, Ctrl+X, a
// single character), quoted text ("lpt1", with \" and \\ inside) typed one character at a time, or
// key:0xSSCC for a raw key word.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace pc {

// A script that does not parse; the message names the token and its column (from 1).
class key_script_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::uint16_t> parse_key_script(std::string_view script);

}  // namespace pc
