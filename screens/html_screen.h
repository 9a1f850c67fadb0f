// The text screen as HTML: a <pre> of 25 rows whose runs of one attribute are spans with a
// foreground class (f0 to f15), a background class (b0 to b15) and k for blinking, the glyphs as
// Unicode so the text can be selected. The palette and the blink are CSS.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screens/text_screen.h"

namespace screens {

// The style sheet of the classes: the 16 colours, the blink as an animation, the cursor.
std::string html_screen_style();

// Where a run of cells links to; none for plain text. Called once a row.
struct html_link {
  int column = 0;  // first cell
  int length = 0;
  std::string href;
};
using html_links = std::function<std::vector<html_link>(int row)>;

// The 25 rows, each ended by a newline, for inside a <pre>.
std::string html_screen_rows(const text_screen& screen, const picture_options& options,
                             const html_links& links = {});

// One self-contained page showing the screen.
std::string html_picture(const text_screen& screen, const picture_options& options);

// Text with &, < and > escaped.
std::string html_escape(const std::string& text);

}  // namespace screens
