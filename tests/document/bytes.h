// Test helper: byte vectors from string literals, NUL and high bytes included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
inline std::string as_string(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }
