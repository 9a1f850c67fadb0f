// TAB bytes of a document text replaced by blanks up to the next tab stop, as an editor shows them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace document {

// Every TAB in a line body becomes 1 to `stop` spaces, up to the next multiple of `stop` in shown
// columns (markup takes none, as the viewer paints it). stop is at least 1.
std::vector<std::uint8_t> expand_tabs(std::span<const std::uint8_t> text, int stop);

}  // namespace document
