// GitHub tables drawn with single-line box drawing: columns sized to fit their cells, and cells
// wrapped when the table would be wider than the text.
#pragma once

#include <cmark-gfm.h>

#include <vector>

#include "authoring/settings.h"
#include "authoring/styled_line.h"

namespace authoring {

std::vector<styled_line> draw_table(cmark_node* table, int indent, int width,
                                    const styles& colours);

}  // namespace authoring
