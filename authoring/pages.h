// Pages of 22 lines: labels for parts and pages, the menu of every part, the cutting of the text
// into pages with a marker line on top and a footer at the foot.
#pragma once

#include <vector>

#include "authoring/layout_item.h"
#include "authoring/settings.h"
#include "document/diagnostic.h"

namespace authoring {

inline constexpr int page_lines = 22;    // the viewer's page step
inline constexpr int window_lines = 23;  // rows of the text window

// A part (level 1) gets label 0 unless its heading names a key; its pages get 1, 2, ... in order.
// A part with more pages than F1 to F9 is continued as a further part before its tenth page,
// titled like it with " (2)", " (3)" ..., with a menu of its own and the part's key, so F10 chains
// the menus. Pages before the first part get none.
void assign_labels(std::vector<layout_item>& items, const settings& s);

// Fills every menu place: one entry per labelled place of the part with the presses of its key
// that reach it from the menu's marker ("F1", or "F1 F1" for the second F1 place), then the next
// part that has a key, when its key reaches it. The menu of a part without a key (a contents
// page) lists every part instead.
void fill_menus(std::vector<layout_item>& items, const settings& s);

// The lines of the whole document. Every page heading opens a page at the next multiple of 22
// with its marker line; the page before is padded and closed by the footer. Text that does not
// fit flows on to the next page. The last page has no footer and is padded to the 23 lines of
// the window, so End, PgDn and its key show it alike. The items' lines are moved into the result.
std::vector<styled_line> paginate(std::vector<layout_item> items, const settings& s);

// The lines of the items once labelled, with their menus filled, cut into pages.
std::vector<styled_line> laid_out(std::vector<layout_item> items, const settings& s);

}  // namespace authoring
