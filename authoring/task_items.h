// The box that stands for a task list item's state.
#pragma once

#include <cmark-gfm.h>

#include <optional>
#include <string>

namespace authoring {

// "[x]" for a done task, "[ ]" for an open one; nothing for an item that is no task.
std::optional<std::u32string> task_box(cmark_node* item);

}  // namespace authoring
