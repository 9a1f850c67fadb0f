// Redraws told apart by their start attribute alone.
#include "screens/attribute_variants.h"

#include <array>

#include "document/markup.h"

namespace screens {
std::optional<std::uint8_t> unused_attribute(std::span<const std::uint8_t> text,
                                             const text_screen& frame) {
  std::array<bool, 256> used{};
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == document::tilde && document::is_hex_digit(text[i + 1]) &&
        document::is_hex_digit(text[i + 2]))
      used[std::size_t(document::hex_value(text[i + 1]) << 4 | document::hex_value(text[i + 2]))] =
          true;
  for (int row : {0, rows - 1})
    for (int column = 0; column < columns; ++column) used[frame.attribute(row, column)] = true;
  for (std::size_t a = 0; a < used.size(); ++a)
    if (!used[a]) return std::uint8_t(a);
  return std::nullopt;
}

painted_redraw attribute_variant(const painted_redraw& probe, std::uint8_t start) {
  auto variant = [&](std::uint8_t attribute) {
    return attribute == probe.start_attribute ? start : attribute;
  };
  painted_redraw out = probe;
  out.start_attribute = start;
  for (std::uint8_t& attribute : out.screen.attributes) attribute = variant(attribute);
  out.end_attribute = variant(probe.end_attribute);
  return out;
}

}  // namespace screens
