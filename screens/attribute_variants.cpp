// Redraws told apart by their start attribute alone.
#include "screens/attribute_variants.h"

#include <array>

namespace screens {
namespace {

std::optional<int> hex_digit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

}  // namespace

std::optional<std::uint8_t> unused_attribute(std::span<const std::uint8_t> text,
                                             const text_screen& frame) {
  std::array<bool, 256> used{};
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '~')
      if (auto high = hex_digit(text[i + 1]), low = hex_digit(text[i + 2]); high && low)
        used[std::size_t(*high << 4 | *low)] = true;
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
