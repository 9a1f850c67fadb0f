// The page keys' redraws.
#include "screens/redraw_places.h"

#include <string_view>

#include "document/markup.h"
#include "screens/page_keys.h"

namespace screens {

static_assert(std::string_view(page_keys[0].name) == "PgDn" &&
                  std::string_view(page_keys[1].name) == "PgUp" &&
                  std::string_view(page_keys[2].name) == "Home" &&
                  std::string_view(page_keys[3].name) == "End" &&
                  std::string_view(page_keys[first_label_key].name) == "F1",
              "after_key takes the page keys in this order");

redraw_places::redraw_places(std::span<const std::uint8_t> text,
                             std::span<const std::uint16_t> line_table)
    : labels_(text, line_table), entry_count_(int(line_table.size())) {
  if (std::uint8_t attribute; document::leading_colour_code(text, attribute))
    leading_attribute_ = attribute;
}

int redraw_places::clamp_top(int top) const {
  if (top < 0 || entry_count_ <= 23) return 0;
  return top > entry_count_ - 24 ? entry_count_ - 24 : top;
}

std::optional<redraw_place> redraw_places::after_key(std::size_t key, redraw_place view) const {
  redraw_place to = view;
  switch (key) {
    case 0:  // PgDn
      to.top_line = clamp_top(view.top_line + 22);
      return to;
    case 1:  // PgUp
      if (view.top_line == 0) return std::nullopt;
      to.top_line = clamp_top(view.top_line - 22);
      return to;
    case 2:  // Home
      to.top_line = 0;
      to.column_offset = 0;
      if (leading_attribute_) to.attribute = *leading_attribute_;
      return to;
    case 3:  // End
      to.top_line = clamp_top(entry_count_ - 24);
      to.column_offset = 0;
      return to;
    default: {
      std::uint8_t label =
          key == page_keys.size() - 1 ? '0' : std::uint8_t('1' + key - first_label_key);
      view_place place = labels_.jump({view.top_line, view.column_offset}, label);
      to.top_line = place.top_line;
      to.column_offset = place.column_offset;
      return to;
    }
  }
}

}  // namespace screens
