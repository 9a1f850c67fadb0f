// A full redraw's screen for any start attribute, from one the program painted from the same place
// in a start attribute that nothing else on a screen shows. The viewer keeps one current
// attribute: the redraw clears the window in it and paints in it until a colour code sets another,
// which does not depend on it; the title and status rows have their own. So the cells that show
// that unused attribute are those that show the start attribute, whatever it is, and every other
// cell and every character stays the same.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "screens/text_screen.h"

namespace screens {

struct painted_redraw {
  std::uint8_t start_attribute = 0;  // current attribute when the redraw began
  std::uint8_t end_attribute = 0;    // current attribute when the program waited again
  text_screen screen;
};

// An attribute that no colour code of the text sets (any tilde and two hex digits counts, whatever
// markup it stands in) and that `frame`, a screen of the program, does not show on its title and
// status rows; none when every one is taken.
std::optional<std::uint8_t> unused_attribute(std::span<const std::uint8_t> text,
                                             const text_screen& frame);

// The redraw from `start`, made from `probe`, painted from the same place with a start attribute
// that unused_attribute gave.
painted_redraw attribute_variant(const painted_redraw& probe, std::uint8_t start);

}  // namespace screens
