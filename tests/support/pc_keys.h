// PC key words as the BIOS read-key service returns them (scan code high, character low), for the
// keys the tests press, and the key word of a typed character on a US keyboard.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace test_support::keys {

inline constexpr std::uint16_t esc = 0x011B;
inline constexpr std::uint16_t enter = 0x1C0D;
inline constexpr std::uint16_t backspace = 0x0E08;
inline constexpr std::uint16_t left = 0x4B00;
inline constexpr std::uint16_t right = 0x4D00;
inline constexpr std::uint16_t up = 0x4800;
inline constexpr std::uint16_t down = 0x5000;
inline constexpr std::uint16_t home = 0x4700;
inline constexpr std::uint16_t end = 0x4F00;
inline constexpr std::uint16_t page_up = 0x4900;
inline constexpr std::uint16_t page_down = 0x5100;

// F1 to F10: scan codes 0x3B to 0x44, character 0.
constexpr std::uint16_t f(int n) { return std::uint16_t((0x3A + n) << 8); }

// The key word of a printable ASCII character (0x20 to 0x7E) on a US keyboard, shifted or not.
std::uint16_t typed(char c);

// The key words of each character of `text`, in order.
std::vector<std::uint16_t> typed_text(std::string_view text);

}  // namespace test_support::keys
