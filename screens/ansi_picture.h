// The text screen as terminal text: UTF-8 glyphs and 16-colour SGR escapes, one line a row, so
// that cat shows it in any terminal.
#pragma once

#include <string>

#include "screens/text_screen.h"

namespace screens {

// Each run of one attribute opens with ESC [ 0 ; fg ; bg [; 5] m (30-37 and 90-97, 40-47, or
// 100-107 for a bright background under no_blink); every row ends with ESC [ 0 m and a newline.
std::string ansi_picture(const text_screen& screen, const picture_options& options);

}  // namespace screens
