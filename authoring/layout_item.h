// The document before it is cut into pages: page headings, blocks of lines and menu places, in
// order.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "authoring/styled_line.h"

namespace authoring {

enum class item_kind { page, block, menu };

struct layout_item {
  item_kind kind = item_kind::block;
  std::vector<styled_line> lines;  // a page's heading and underline, or the block's lines
  bool separated = true;           // a blank line before it, unless it opens a page
  int keep = 0;  // the first `keep` lines go on a page only with the line after them
  // Runs of lines [from, to) that start a new page rather than be cut, when they fit on one: a
  // code block, a table and each of its rows, a list item, a page's notes.
  std::vector<std::pair<int, int>> whole;
  int repeat = 0;  // a table's first lines (its header), repeated on a page it continues on

  // Pages and labelled headings within a page.
  int level = 0;  // 1 a part, 2 a page, 3 and more a heading in the flow
  std::optional<char> label;
  bool labelled_by_author = false;  // {Fn} or {-}
  std::string title;                // the heading as plain text, for menus and footers
  bool compact = false;             // no underline and no blank line under the heading
  bool marker_above = false;        // the marker takes the last line of the page before
  int line = 0, column = 0;         // in the Markdown source

  bool is_place() const { return kind == item_kind::page || (kind == item_kind::block && level); }
};

}  // namespace authoring
