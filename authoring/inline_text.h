// The inline content of a Markdown block (text, emphasis, code, links, breaks) as a run of cells
// in the styles of the elements.
#pragma once

#include <cmark-gfm.h>

#include <vector>

#include "authoring/settings.h"
#include "authoring/styled_line.h"

namespace authoring {

// The children of `node`; plain text takes `base`. A soft break is a blank, a hard break a
// hard_break cell; an image is "[image: alt]"; inline HTML, read before the layout, shows nothing.
std::vector<cell> inline_cells(cmark_node* node, std::uint8_t base, const styles& colours);

}  // namespace authoring
