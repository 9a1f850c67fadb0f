// Where the program's one 64 KB segment ends for the document image: the stack grows down from
// 0xFFFE and a reserve below it is kept free, so the image must end at or before stack_limit.
#pragma once

#include <viewer/viewer_layout.h>

#include <cstddef>
#include <cstdint>

namespace document {

inline constexpr std::uint32_t stack_top = 0xFFFE;  // SP at the first instruction
// The viewer's deepest call chain needs well under 512 bytes; the rest is for the BIOS video and
// keyboard services, which run on the caller's stack, and for hardware interrupt handlers (and any
// resident programs chained to them) that may strike at any moment. DOS switches to its own stack
// for int 21h, but a TSR hooked into it might not.
inline constexpr std::uint32_t stack_reserve = 2048;
inline constexpr std::uint32_t stack_limit = stack_top - stack_reserve;  // 0xF7FE

// The position just past the line table for a text of this many bytes and lines (entries = lines
// + 1). Wider than 16 bits so that a document too large for the segment can be measured.
constexpr std::uint32_t image_end(std::size_t text_length, std::size_t entry_count) {
  return viewer_layout::text + std::uint32_t(text_length) + 2 * std::uint32_t(entry_count);
}

// The longest text that fits as one line (two line-table entries).
constexpr std::uint32_t largest_text_length() { return stack_limit - viewer_layout::text - 2 * 2; }

}  // namespace document
