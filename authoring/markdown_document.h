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
  // Every character code page 437 lacks is an error, rather than its near form or a stand-in;
  // front matter "transliterate: false" asks for the same.
  bool strict_characters = false;
  // When set, the document is cut into volumes; it gives the file names of n volumes, which each
  // volume's first page lists.
  std::function<std::vector<std::string>(int)> volume_names;
};

struct converted_document {
  // Code page 437 bytes with CR LF line ends, as the document image holds them; empty when there
  // are errors.
  std::string text;
  std::vector<std::string> volumes;  // the texts of the volumes, as text is, when asked for
  std::optional<std::string> title;  // from the front matter, UTF-8
  std::vector<document::diagnostic> problems;  // places are the Markdown source's, in their order
  bool ok() const;
};

converted_document convert_markdown(std::string_view source, const conversion_options& options);

}  // namespace authoring
