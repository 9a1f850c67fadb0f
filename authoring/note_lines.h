// The layout of a block of notes: a short rule, then each note's number with the note's blocks
// beside it under a hanging indent.
#pragma once

#include <cmark-gfm.h>

#include <functional>
#include <vector>

#include "authoring/settings.h"
#include "authoring/styled_line.h"

namespace authoring {

// Lays out one block of a note at an indent and a width.
using block_layout = std::function<std::vector<styled_line>(cmark_node*, int indent, int width)>;

std::vector<styled_line> note_lines(cmark_node* notes, int indent, int width, const styles& colours,
                                    const block_layout& layout);

}  // namespace authoring
