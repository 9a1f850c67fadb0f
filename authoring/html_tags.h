// The kinds of HTML elements as the HTML reading treats them, and small helpers over gumbo's tree.
#pragma once

#include <gumbo.h>

#include <string>
#include <string_view>

namespace authoring {

// Tags whose loss costs the reader nothing: structure the layout gives anyway.
bool is_silent(std::string_view name);
// Tags dropped with everything inside them: what they hold is not text for a reader.
bool drops_content(GumboTag tag);
// Tags that begin and end a line of their own.
bool is_block_tag(GumboTag tag);
// 1 to 6 for h1 to h6, 0 for any other tag.
int heading_level(GumboTag tag);
// The tag's name in lower case, as written for a tag gumbo does not know.
std::string tag_name(const GumboElement& element);
// The attribute's value, or null.
const char* attribute(const GumboElement& element, const char* name);
const GumboVector& children_of(const GumboNode* node);
bool is_text(const GumboNode* node);
bool is_element(const GumboNode* node, GumboTag tag);
// HTML's white space, as one blank a run.
std::string collapsed(std::string_view text);

// Calls `f` with each child of an element or a document.
template <typename F>
void for_children(const GumboNode* node, F&& f) {
  const GumboVector& children = children_of(node);
  for (unsigned i = 0; i < children.length; ++i) f(static_cast<const GumboNode*>(children.data[i]));
}

}  // namespace authoring
