/*
 * Turns a cmark-gfm node's checked state into box text.
 */
#include "authoring/task_items.h"

#include <cmark-gfm-core-extensions.h>

#include "authoring/gfm_nodes.h"

namespace authoring {

std::optional<std::u32string> task_box(cmark_node* item) {
  // Tested first, as the getter below returns false for other nodes too.
  if (!is_type(item, "tasklist")) return std::nullopt;
  return cmark_gfm_extensions_get_tasklist_item_checked(item) ? U"[x]" : U"[ ]";
}

}  // namespace authoring
