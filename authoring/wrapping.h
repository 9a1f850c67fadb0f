// Running text broken into lines of a width, and justified to it with 0xFF blanks.
#pragma once

#include <span>
#include <vector>

#include "authoring/styled_line.h"

namespace authoring {

inline constexpr char32_t hard_break = U'\n';  // in a run of cells: the line ends here

// Words are the runs between blanks (a 0xFF blank written in the source joins words). Each line
// takes as many words as fit in `width`. A word longer than the width starts a line of its own and
// is broken: an address (a word with "://" or starting "www.") after its last '/', '?', '&' or '-'
// that fits, any other word, or an address without such a place, at the width.
// With `justify`, every line but the last and those before a hard break is widened to the width:
// each gap keeps one blank and the extra blanks (0xFF) go to the gaps from the left. A blank of a
// code span is a gap for breaking but is never widened.
// A word that reads as an address, which wrap breaks after its '/', '?', '&' and '-'.
bool is_address(std::span<const cell> word);

std::vector<std::vector<cell>> wrap(const std::vector<cell>& run, int width, bool justify);

}  // namespace authoring
