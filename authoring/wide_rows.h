// Lines that would make a table row too wide to lay out. cmark-gfm splits a row into cells in time
// that grows with the square of their number, so such lines are refused before the table parse.
#pragma once

#include <string_view>
#include <vector>

#include "document/diagnostic.h"

namespace authoring {

// At most this many column bars ('|' not escaped) on a line of a paragraph: more columns than
// any screen can show, even scrolled right.
inline constexpr int widest_table_row = 1000;

// An error for each paragraph line with more bars than widest_table_row, at the first bar past
// it. Lines of code blocks and raw HTML may have any number.
std::vector<document::diagnostic> check_row_widths(std::string_view text);

}  // namespace authoring
