// The node types of cmark-gfm's extensions (tables, strikethrough), which its extensions library
// exports but declares in no installed header, and the names of the custom nodes this library
// adds to a parsed document.
#pragma once

#include <cmark-gfm.h>

#include <string>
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

// The text of a node and its descendants, as the node's own literal or the texts of its children.
inline std::string plain_text(cmark_node* node) {
  if (const char* literal = cmark_node_get_literal(node)) return literal;
  std::string out;
  for (cmark_node* c = cmark_node_first_child(node); c; c = cmark_node_next(c))
    out += plain_text(c);
  return out;
}

inline bool is_type(cmark_node* node, std::string_view type_string) {
  return type_string == cmark_node_get_type_string(node);
}

// Puts `child` into `parent` before `before`, or last when `before` is null. A table cell takes
// only some inline nodes: there a hard break goes in as a line end in a text node, which the
// layout reads as a hard break too, and a custom node goes in wrapped in emphasis, which shows
// nothing of its own around a child that sets its own style. False when `parent` refuses it
// even so; `child` is then still the caller's.
inline bool place_inline(cmark_node* parent, cmark_node* before, cmark_node* child) {
  auto place = [&](cmark_node* node) {
    return before ? cmark_node_insert_before(before, node) : cmark_node_append_child(parent, node);
  };
  if (place(child)) return true;
  cmark_node* stand_in = nullptr;
  if (cmark_node_get_type(child) == CMARK_NODE_LINEBREAK) {
    stand_in = cmark_node_new(CMARK_NODE_TEXT);
    cmark_node_set_literal(stand_in, "\n");
  } else if (cmark_node_get_type(child) == CMARK_NODE_CUSTOM_INLINE) {
    stand_in = cmark_node_new(CMARK_NODE_EMPH);
  } else {
    return false;
  }
  if (!place(stand_in)) {
    cmark_node_free(stand_in);
    return false;
  }
  if (cmark_node_get_type(child) == CMARK_NODE_LINEBREAK)
    cmark_node_free(child);
  else
    cmark_node_append_child(stand_in, child);
  return true;
}

}  // namespace authoring
