// A full redraw's screen for one more start attribute, from two screens the program painted from
// the same place with two other start attributes. The viewer keeps one current attribute: the
// redraw clears the window in it and paints in it until a colour code sets another, which does
// not depend on it. So a cell either keeps its attribute whatever the start, or shows the start
// attribute itself, and the characters never depend on it; two starts that differ tell the two
// kinds of cell apart.
#pragma once

#include <cstdint>
#include <optional>

#include "screens/text_screen.h"

namespace screens {

struct painted_redraw {
  std::uint8_t start_attribute = 0;  // current attribute when the redraw began
  std::uint8_t end_attribute = 0;    // current attribute when the program waited again
  text_screen screen;
};

// The redraw from `start`, made from two redraws of the same place from other, different start
// attributes; none when the two do not differ as a change of start attribute alone makes them
// differ (their characters or cursor, or an attribute that is neither the same in both nor each
// one's start), so that the caller paints it for real.
std::optional<painted_redraw> attribute_variant(const painted_redraw& first,
                                                const painted_redraw& second, std::uint8_t start);

}  // namespace screens
