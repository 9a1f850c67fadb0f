// The title field: 80 bytes shown on the top screen row, the title centred between NUL bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace document {

inline constexpr std::size_t title_field_size = 80;
using title_field = std::array<std::uint8_t, title_field_size>;

// floor((80 - n) / 2) NUL bytes, the n title bytes, NUL bytes to the end. Throws build_error
// (line 1, at the first byte that does not fit or at the line break) for a title over 80
// characters or one that is more than one line.
title_field make_title_field(std::span<const std::uint8_t> title);

// The title without the NUL bytes that centre it.
std::vector<std::uint8_t> title_from_field(std::span<const std::uint8_t, title_field_size> field);

}  // namespace document
