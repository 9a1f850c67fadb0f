// GitHub tables drawn with single-line box drawing: columns sized to fit their cells, and cells
// wrapped when the table would be wider than the text. A table whose columns cannot narrow to
// their longest words within the width is laid out as "header: value" lines, row by row.
#pragma once

#include <cmark-gfm.h>

#include <utility>
#include <vector>

#include "authoring/settings.h"
#include "authoring/styled_line.h"

namespace authoring {

struct drawn_table {
  std::vector<styled_line> lines;
  int header_lines = 0;                   // the top border, header rows and their rule
  std::vector<std::pair<int, int>> rows;  // each row's lines, [from, to)
};

drawn_table draw_table(cmark_node* table, int indent, int width, const styles& colours);

}  // namespace authoring
