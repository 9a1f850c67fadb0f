// Front matter: "key: value" lines between two "---" lines at the very top of a Markdown source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/settings.h"
#include "authoring/transliteration.h"
#include "document/diagnostic.h"

namespace authoring {

struct front_matter {
  settings values;
  std::vector<document::diagnostic> problems;
  // The source with the front matter's lines left empty, so the Markdown keeps its line numbers.
  std::string body;
  source_place title_place, footer_place;  // where the text of these values starts
};

// The keys, "styles" last: the one list for the reader, its messages and the manual.
std::vector<std::string_view> front_matter_keys();

// Keys: see front_matter_keys; "styles:" is followed by indented "name: hh" lines. A value may be
// quoted ("...") to keep blanks at its ends. A known key with a bad value is an error at its line
// and column; an unknown key (with the indented lines under it, as YAML nests them), an unknown
// style or a line that is no "key: value" is ignored with a warning.
front_matter read_front_matter(std::string_view source);

}  // namespace authoring
