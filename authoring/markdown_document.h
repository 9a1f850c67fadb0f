// A Markdown source (CommonMark with GitHub tables) turned into an ordinary document text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/diagnostic.h"

namespace authoring {

struct conversion_options {
  bool transliterate = false;  // front matter may ask for it too
  // When set, the document is cut into volumes; it gives the file names of n volumes, which each
  // volume's first page lists.
  std::function<std::vector<std::string>(int)> volume_names;
};

struct converted_document {
  std::string text;                            // UTF-8, LF line ends; empty when there are errors
  std::vector<std::string> volumes;            // the texts of the volumes, when asked for
  std::optional<std::string> title;            // from the front matter
  std::vector<document::diagnostic> problems;  // places are the Markdown source's
  bool ok() const;
};

converted_document convert_markdown(std::string_view source, const conversion_options& options);

}  // namespace authoring
