// The node types of cmark-gfm's extensions (tables, strikethrough), which its extensions library
// exports but declares in no installed header, and the names of the custom nodes this library
// adds to a parsed document.
#pragma once

#include <cmark-gfm.h>

#include <string_view>

extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace authoring {

// Custom inline nodes are told apart by their "on enter" text.
inline constexpr std::string_view kbd_node = "kbd";    // a key, <kbd>: its children
inline constexpr std::string_view note_node = "note";  // a note's reference: its text child

// A custom block whose children are notes: custom blocks whose "on enter" text is the note's
// number as shown ("[3]") and whose children are the note's blocks.
inline constexpr std::string_view notes_node = "notes";

inline bool is_custom(cmark_node* node, std::string_view name) {
  const char* on_enter = cmark_node_get_on_enter(node);
  return on_enter && name == on_enter;
}

inline bool is_type(cmark_node* node, std::string_view type_string) {
  return type_string == cmark_node_get_type_string(node);
}

}  // namespace authoring
