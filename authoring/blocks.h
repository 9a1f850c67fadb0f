// Markdown blocks as lines: paragraphs wrapped and justified, lists with hanging indents, block
// quotes indented, code verbatim, tables, rules, and headings with their attributes.
#pragma once

#include <cmark-gfm.h>

#include <vector>

#include "authoring/layout_item.h"
#include "authoring/settings.h"
#include "document/diagnostic.h"

namespace authoring {

// The document's top-level blocks as layout items, with a menu place after the opening content
// of every part. The highest heading level present makes the parts, the next one the pages.
// Problems (text wider than the screen) are appended.
std::vector<layout_item> layout_items(cmark_node* document, const settings& s,
                                      std::vector<document::diagnostic>& problems);

}  // namespace authoring
