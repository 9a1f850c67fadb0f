// Redraws told apart by their start attribute alone.
#include "screens/attribute_variants.h"

namespace screens {
namespace {

// What an attribute of `start`'s redraw is, from the same attribute of the other two: the one both
// show, or `start` where each shows its own start.
std::optional<std::uint8_t> variant(std::uint8_t in_first, std::uint8_t in_second,
                                    const painted_redraw& first, const painted_redraw& second,
                                    std::uint8_t start) {
  if (in_first == in_second) return in_first;
  if (in_first == first.start_attribute && in_second == second.start_attribute) return start;
  return std::nullopt;
}

}  // namespace

std::optional<painted_redraw> attribute_variant(const painted_redraw& first,
                                                const painted_redraw& second, std::uint8_t start) {
  if (first.start_attribute == second.start_attribute) return std::nullopt;
  const text_screen &a = first.screen, &b = second.screen;
  if (a.characters != b.characters || a.cursor_row != b.cursor_row ||
      a.cursor_column != b.cursor_column)
    return std::nullopt;
  painted_redraw out;
  out.start_attribute = start;
  out.screen = a;
  for (std::size_t cell = 0; cell < a.attributes.size(); ++cell) {
    auto attribute = variant(a.attributes[cell], b.attributes[cell], first, second, start);
    if (!attribute) return std::nullopt;
    out.screen.attributes[cell] = *attribute;
  }
  auto end = variant(first.end_attribute, second.end_attribute, first, second, start);
  if (!end) return std::nullopt;
  out.end_attribute = *end;
  return out;
}

}  // namespace screens
