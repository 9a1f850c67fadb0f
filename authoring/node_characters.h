// Every character of a parsed Markdown tree in code page 437: the literals of text, code and HTML,
// and the addresses and titles of links and images, rewritten in place before layout, each change
// placed at its line and column in the source.
#pragma once

#include <cmark-gfm.h>

#include <string_view>

#include "authoring/transliteration.h"

namespace authoring {

// source is the text the tree was parsed from. Characters that come from entities and numeric
// references (&copy;, &#x2014;) are placed at the reference.
void fix_node_characters(cmark_node* document, std::string_view source, character_check& check);

}  // namespace authoring
