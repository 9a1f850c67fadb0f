// A document text as a reader sees it on the screen: the markup gone, for printing and reading
// on the host.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace document {

// Every line of the text with its colour codes and label markers removed and its escaped tildes
// as one tilde, as the viewer paints it; the 0xFF blank of justification becomes a blank (0x20),
// so a printer and a search find the words. Lines end with CR LF; other bytes (TAB, form feed,
// the glyphs) are kept.
std::vector<std::uint8_t> plain_text(std::span<const std::uint8_t> text);

}  // namespace document
