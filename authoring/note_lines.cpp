/*
 * Lays out a notes node as a short rule followed by its child notes, whose labels are their
 * on_enter strings. A first pass measures the widest label so that all notes share one hanging
 * indent; a second has the caller's `layout` produce each note's blocks, then merges the label
 * into the first line.
 */
#include "authoring/note_lines.h"

#include <algorithm>
#include <string_view>

namespace authoring {

namespace {
constexpr int rule_width = 10;
}

std::vector<styled_line> note_lines(cmark_node* notes, int indent, int width, const styles& colours,
                                    const block_layout& layout) {
  int widest = 0;
  for (cmark_node* n = cmark_node_first_child(notes); n; n = cmark_node_next(n))
    widest = std::max(widest, int(std::string_view(cmark_node_get_on_enter(n)).size()));
  int hang = widest + 1;
  std::vector<styled_line> lines;
  lines.push_back(text_line(
      indent, std::vector<cell>(std::min(rule_width, width), cell{U'─', colours.rule}), true));
  for (cmark_node* n = cmark_node_first_child(notes); n; n = cmark_node_next(n)) {
    std::vector<styled_line> body;
    for (cmark_node* block = cmark_node_first_child(n); block; block = cmark_node_next(block)) {
      std::vector<styled_line> part = layout(block, indent + hang, width - hang);
      if (part.empty()) continue;
      if (!body.empty()) body.push_back(styled_line::blank());
      body.insert(body.end(), part.begin(), part.end());
    }
    // The label needs a text line to stand on; otherwise this blank line goes in and is replaced
    // by the label alone.
    if (body.empty() || body.front().kind != line_kind::text)
      body.insert(body.begin(), styled_line::blank());
    std::vector<cell> cells;
    for (char c : std::string_view(cmark_node_get_on_enter(n)))
      cells.push_back({char32_t(c), colours.note});
    styled_line& first = body.front();
    // With indent 2 and labels "[9]" and "[10]", hang is 5: a body at 7 gets gaps of 2 and 1.
    int gap = std::max(
        1, (first.cells.empty() ? indent + hang : first.indent) - indent - int(cells.size()));
    cells.insert(cells.end(), gap, cell{U' ', colours.note});
    cells.insert(cells.end(), first.cells.begin(), first.cells.end());
    first = text_line(indent, std::move(cells), true);
    lines.insert(lines.end(), body.begin(), body.end());
  }
  return lines;
}

}  // namespace authoring
