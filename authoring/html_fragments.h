// Raw HTML in a Markdown document, read with an HTML parser and put back into the parsed document
// as the Markdown elements it stands for.
#pragma once

#include <cmark-gfm.h>

#include <vector>

#include "document/diagnostic.h"

namespace authoring {

// Replaces every raw HTML block and every run of inline HTML in `document` by the nodes it
// stands for: paragraphs, headings, lists, quotes, code, rules and tables; strong, emphasis,
// code, keys, links, images, strikethrough and hard breaks; a <summary> as a bold line. Text is
// kept; a tag with no such meaning is dropped, with one warning per kind at its first place and
// its count; comments vanish, and scripts and styles with their content.
void read_html(cmark_node* document, std::vector<document::diagnostic>& problems);

}  // namespace authoring
