// Code page 437: the 256 glyphs of the PC's text screen, and the way back from Unicode.
#pragma once
#include <cstdint>
#include <optional>

namespace cp437 {

// The glyph of a byte as Unicode: control bytes as their screen glyphs (0x19 is U+2193), 0xFF as
// U+00A0; byte 0x00 as U+0000.
char32_t to_unicode(std::uint8_t byte);

// What a byte looks like on screen: as to_unicode, but 0x00 is a blank (U+0020).
char32_t glyph(std::uint8_t byte);

// The byte for a character: every glyph of the table, and the C0 control characters and DEL as
// themselves (a form feed in a source is a form feed). None for anything else.
std::optional<std::uint8_t> from_unicode(char32_t character);

}  // namespace cp437
