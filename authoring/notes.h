// Link addresses and footnotes as numbered notes, gathered into the parsed document where the
// reader finds them: a link's address at the end of its page's text, a footnote at the end of
// its part.
#pragma once

#include <cmark-gfm.h>

#include "authoring/settings.h"

namespace authoring {

// Numbers the notes of `document` in reading order, from 1, and puts each note's reference
// ("[3]") after its link's text or in place of its footnote reference. A page or a part ends
// before a top-level heading of its level or above (the two highest heading levels present),
// and at the end of the document; there a block of notes is inserted. A link whose text shows
// its address, or whose address is a place in the document ("#..."), gets no note; one address
// linked twice on a page gets one. With `in_line` the address follows the text ("<...>"), with
// `none` it is left out; footnotes are notes either way.
void gather_notes(cmark_node* document, link_addresses links);

}  // namespace authoring
