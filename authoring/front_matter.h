// Front matter: "key: value" lines between two "---" lines at the very top of a Markdown source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/settings.h"
#include "document/diagnostic.h"

namespace authoring {

struct front_matter {
  settings values;
  std::vector<document::diagnostic> problems;
  // The source with the front matter's lines left empty, so the Markdown keeps its line numbers.
  std::string body;
};

// Keys: title, width, margin, justify, footer, leading, transliterate, part_rule, heading_rule,
// bullet, last_page (top or bottom), links (notes, inline or none), and "styles:" followed by
// indented "name: hh" lines. A value may be quoted ("...") to keep blanks at its ends. An unknown
// key or a bad value is an error at its line and column.
front_matter read_front_matter(std::string_view source);

}  // namespace authoring
