#include "authoring/placed_blocks.h"

#include <algorithm>

namespace authoring {

placed_blocks::~placed_blocks() {
  for (pool* p : {&headings_, &code_[0], &code_[1]})
    if (p->document) cmark_node_free(p->document);
}

cmark_node* placed_blocks::take(pool& from, int line, cmark_node_type type) {
  if (line < from.first_line) return cmark_node_new(type);
  if (line > int(from.at_line.size())) {
    // Twice the lines asked for, so that a document's stand-ins are parsed a few times at most.
    if (from.document) cmark_node_free(from.document);
    int unit_lines = int(std::count(from.unit.begin(), from.unit.end(), '\n'));
    int units = std::max(2 * line, 64) / unit_lines + 1;
    std::string source(from.first_line - 1, '\n');
    for (int i = 0; i < units; ++i) source += from.unit;
    from.document = cmark_parse_document(source.data(), source.size(), CMARK_OPT_DEFAULT);
    from.at_line.assign(from.first_line - 1 + units * unit_lines, nullptr);
    for (cmark_node* n = cmark_node_first_child(from.document); n; n = cmark_node_next(n)) {
      int start = cmark_node_get_start_line(n);
      if (start >= 1 && start <= int(from.at_line.size())) from.at_line[start - 1] = n;
    }
  }
  cmark_node* block = from.at_line[line - 1];
  if (!block || cmark_node_get_type(block) != type) return cmark_node_new(type);
  // Cleared so that the same node is not handed out twice.
  from.at_line[line - 1] = nullptr;
  cmark_node_unlink(block);
  while (cmark_node* child = cmark_node_first_child(block)) cmark_node_free(child);
  return block;
}

cmark_node* placed_blocks::heading(int line) { return take(headings_, line, CMARK_NODE_HEADING); }

cmark_node* placed_blocks::code_block(int line) {
  return take(code_[line % 2 == 0 ? 1 : 0], line, CMARK_NODE_CODE_BLOCK);
}

}  // namespace authoring
