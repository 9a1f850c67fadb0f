// The style names of front matter, in one table.
#include "authoring/settings.h"

#include <array>
#include <utility>

namespace authoring {
namespace {

using member = std::uint8_t styles::*;

// Both "subheading" and "heading_3" set the level-3 colour. "underline" has no row, since its
// field is optional and does not fit the member type; style_named and style_names add it by hand.
// The count must match the rows: with too few, the array fills up with empty names and null member
// pointers.
constexpr std::array<std::pair<std::string_view, member>, 24> style_table = {{
    {"text", &styles::text},
    {"part", &styles::part},
    {"heading", &styles::heading},
    {"subheading", &styles::subheading},
    {"heading_3", &styles::subheading},
    {"heading_4", &styles::heading_4},
    {"heading_5", &styles::heading_5},
    {"heading_6", &styles::heading_6},
    {"emphasis", &styles::emphasis},
    {"strong", &styles::strong},
    {"code", &styles::code},
    {"code_block", &styles::code_block},
    {"kbd", &styles::kbd},
    {"link", &styles::link},
    {"note", &styles::note},
    {"image", &styles::image},
    {"strike", &styles::strike},
    {"quote", &styles::quote},
    {"table", &styles::table},
    {"table_header", &styles::table_header},
    {"rule", &styles::rule},
    {"menu_key", &styles::menu_key},
    {"menu_entry", &styles::menu_entry},
    {"footer", &styles::footer},
}};

}  // namespace

std::uint8_t styles::for_heading(int level) const {
  switch (level) {
    case 1:
      return part;
    case 2:
      return heading;
    case 3:
      return subheading;
    case 4:
      return heading_4;
    case 5:
      return heading_5;
    // Takes level 6, anything deeper and also anything below 1.
    default:
      return heading_6;
  }
}

std::uint8_t* style_named(styles& s, std::string_view name) {
  if (name == "underline") {
    // Looking the name up already sets the field, to 0 until the caller writes through the
    // pointer, so from then on the underline no longer falls back to the heading's own attribute.
    if (!s.underline) s.underline = 0;
    return &*s.underline;
  }
  for (auto [style, field] : style_table)
    if (style == name) return &(s.*field);
  return nullptr;
}

std::string style_names() {
  std::string names;
  for (auto [style, field] : style_table) names += std::string(style) + ", ";
  return names + "underline";
}

}  // namespace authoring
