// Running text broken into lines of a width, and justified to it with 0xFF blanks.
#pragma once

#include <vector>

#include "authoring/styled_line.h"

namespace authoring {

inline constexpr char32_t hard_break = U'\n';  // in a run of cells: the line ends here

// Words are the runs between blanks (a 0xFF blank written in the source joins words). Each line
// takes as many words as fit in `width`; a word longer than the width stands alone on its line.
// With `justify`, every line but the last and those before a hard break is widened to the width:
// each gap keeps one blank and the extra blanks (0xFF) go to the gaps from the left.
std::vector<std::vector<cell>> wrap(const std::vector<cell>& run, int width, bool justify);

}  // namespace authoring
