// A document too large for one program file: how much of it fits, and its cutting into volumes at
// part or page headings, each opening with a page that lists every volume and what it holds.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/layout_item.h"
#include "authoring/settings.h"
#include "document/diagnostic.h"

namespace authoring {

// The document text of some layout items, laid out on their own; `kept` when the text is the one
// to build (not a trial of how much fits).
using text_writer = std::function<std::string(std::vector<layout_item> items, bool kept)>;

// Whether a document text (code page 437, CR LF line ends) and its line table fit in the
// program's segment with `reserve` bytes to spare.
bool fits_one_program(std::string_view text, std::size_t reserve = 0);

// The error for items whose text does not fit: by how much the Markdown source is too large, how
// much of it fits, and the first heading that does not, at that heading's place.
document::diagnostic too_large(const std::vector<layout_item>& items, const text_writer& write,
                               std::string_view source);

// The document texts of the volumes; `names` gives the file names of n volumes. Volumes are cut
// at part headings, or at page headings when a part does not fit in one; a volume that opens
// inside a part repeats the part's heading. A page that does not fit in one is cut before one of
// its headings in the flow (or any block) and goes on as a page "Title (2)". Empty, with an error
// appended, when a single block does not fit.
// Each volume's first page takes the styles of `s`.
std::vector<std::string> volume_texts(const std::vector<layout_item>& items, const settings& s,
                                      const text_writer& write,
                                      const std::function<std::vector<std::string>(int)>& names,
                                      std::vector<document::diagnostic>& problems);

}  // namespace authoring
