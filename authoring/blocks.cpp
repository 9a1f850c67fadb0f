/*
 * Turns a parsed Markdown tree into layout items, each with styled lines and hints on where they
 * may be cut. The entry point walks the top-level nodes in order, and a renderer made for that
 * call draws each one. Quotes, lists and notes come back into the same block dispatcher with a
 * shifted indent and a smaller width, so nesting is plain recursion, and a depth check has to pass
 * before a block is drawn. Headings take another path: their level decides whether they open a
 * page or stay in the flow, and a part gets its menu item just before the next page or at the end.
 * Warnings and errors go to the caller's list, and the walk carries on after them.
 */
#include "authoring/blocks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "authoring/gfm_nodes.h"
#include "authoring/inline_text.h"
#include "authoring/note_lines.h"
#include "authoring/tables.h"
#include "authoring/task_items.h"
#include "authoring/utf8.h"
#include "authoring/wrapping.h"

namespace authoring {
namespace {

constexpr int screen_columns = 80;
constexpr int tab_stop = 8;
// Quotes and lists together; the layout recurses once per level, so input must not set the depth.
constexpr int deepest_nesting = 64;

// The place a block is drawn in. Quotes and lists take from width what they add to indent, so the
// right edge stays put; deep nesting can bring width to zero or below.
struct context {
  int indent;  // columns before the text
  int width;   // columns of text
  // The attribute handed to inline_cells for a paragraph's text. A list passes it on unchanged,
  // while a quote puts its own colour in its place.
  std::uint8_t base;
};

struct renderer {
  const settings& s;
  std::vector<document::diagnostic>& problems;

  void warn(int line, int column, std::string message) {
    problems.push_back({document::severity::warning, line, column, std::move(message)});
  }

  void error(int line, int column, std::string message) {
    problems.push_back({document::severity::error, line, column, std::move(message)});
  }

  // Only the first line passes true as the last argument of text_line, which is why lines.empty()
  // is read before the new line is added.
  std::vector<styled_line> paragraph(cmark_node* node, const context& c) {
    std::vector<styled_line> lines;
    for (auto& cells : wrap(inline_cells(node, c.base, s.colours), c.width, s.justify))
      lines.push_back(text_line(c.indent, std::move(cells), lines.empty()));
    return lines;
  }

  std::vector<styled_line> code(cmark_node* node, const context& c) {
    const char* literal = cmark_node_get_literal(node);
    std::string text = literal ? literal : "";
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::vector<styled_line> lines;
    const char* info = cmark_node_get_fence_info(node);
    // The info string must be the bare word or the word and a blank, so a longer word that merely
    // begins with it is drawn as ordinary code. Reading info[7] is within bounds because the seven
    // characters before it have already matched.
    bool raw = info && std::string_view(info).substr(0, 7) == "foliant" &&
               (info[7] == 0 || info[7] == ' ');
    int length = 0, offset = 0;
    char fence = 0;
    int first_line = cmark_node_get_start_line(node) +
                     (cmark_node_get_fenced(node, &length, &offset, &fence) ? 1 : 0);
    std::istringstream in(text);
    std::string source_line;
    bool wide = false;
    for (int n = 0; std::getline(in, source_line); ++n) {
      if (raw) {
        styled_line line;
        line.kind = line_kind::raw;
        line.raw = source_line;
        lines.push_back(std::move(line));
        continue;
      }
      std::vector<char32_t> chars;
      decode_utf8(source_line, chars);
      std::vector<cell> cells;
      for (char32_t ch : chars) {
        // A tab gives at least one blank and then fills up to the next multiple of eight: after 3
        // cells it adds 5, after 8 cells it adds 8. Stops are counted from the start of the code,
        // not from the screen's edge.
        if (ch == U'\t') {
          do cells.push_back({U' ', s.colours.code_block});
          while (cells.size() % tab_stop);
        } else {
          cells.push_back({ch, s.colours.code_block});
        }
      }
      styled_line line = text_line(c.indent + 2, std::move(cells), n == 0);
      if (shown_width(line) > screen_columns) {
        warn(first_line + n, 1,
             "this line of code reaches column " + std::to_string(shown_width(line)) +
                 "; only Right shows what lies past column 80");
        wide = true;
      }
      lines.push_back(std::move(line));
    }
    // One line that is too wide changes the form of the whole block, so its lines still match when
    // Right shifts the view. The new lines are of the raw kind, which also keeps block_item from
    // warning about them a second time.
    if (wide)
      for (styled_line& line : lines) line = stated_at_its_start(line);
    return lines;
  }

  // Right skips raw bytes, markup included: a line that Right is for states its one colour in its
  // first bytes, so every later byte is a column and each step of 20 shows it 20 columns on.
  static styled_line stated_at_its_start(const styled_line& line) {
    // Lines with no cells have no first attribute to state, and raw lines are in their final form
    // already, so both pass through unchanged.
    if (line.kind != line_kind::text || line.cells.empty()) return line;
    styled_line raw;
    raw.kind = line_kind::raw;
    // Room for a tilde, two hex digits and the terminating null: attribute 10 gives "~0A".
    char code[4];
    std::snprintf(code, sizeof code, "~%02X", line.cells.front().attribute);
    raw.raw = code + std::string(std::size_t(line.indent), ' ');
    for (const cell& c : line.cells) {
      // A single tilde opens a colour code, so one that belongs to the text is written twice.
      if (c.ch == U'~') raw.raw += '~';
      append_utf8(raw.raw, c.ch);
    }
    return raw;
  }

  // Width can be negative inside deep nesting, and a negative count would become a huge size for
  // the vector, hence the floor of zero.
  std::vector<styled_line> rule(const context& c) {
    return {text_line(c.indent, std::vector<cell>(std::max(0, c.width), cell{U'─', s.colours.rule}),
                      true)};
  }

  // `item_lines`, when given, receives the lines of each item.
  std::vector<styled_line> list(cmark_node* node, const context& c,
                                std::vector<std::pair<int, int>>* item_lines = nullptr) {
    bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    bool tight = cmark_node_get_list_tight(node);
    int number = cmark_node_get_list_start(node);
    int items = 0;
    for (cmark_node* i = cmark_node_first_child(node); i; i = cmark_node_next(i)) ++items;
    // Room for the widest number, a full stop and a blank. The last number is the widest: three
    // items starting at 9 end at 11, so the marker takes 2 + 2 = 4 columns, and "9." gets an extra
    // blank to line its text up with the others.
    int marker_width = ordered ? int(std::to_string(number + items - 1).size()) + 2 : 2;
    bool tasks = false;  // a box, "[x] ", after the number or in place of the bullet
    for (cmark_node* i = cmark_node_first_child(node); i; i = cmark_node_next(i))
      tasks = tasks || task_box(i);
    // One task item widens the marker column for the whole list, so items with and without a box
    // keep the same text column. After a number the box needs four more columns; in place of a
    // bullet it needs only two, as the bullet's two are already counted.
    if (tasks) marker_width += ordered ? 4 : 2;
    std::vector<styled_line> lines;
    for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
      std::u32string marker;
      if (ordered) {
        for (char d : std::to_string(number++) + ".") marker += char32_t(d);
      } else {
        marker = s.bullet;
      }
      if (auto box = task_box(item)) marker = ordered ? marker + U" " + *box : *box;
      context inner{c.indent + marker_width, c.width - marker_width, c.base};
      std::vector<styled_line> body = children(item, inner, tight);
      // The marker is written into the item's first line, which must therefore exist and be text.
      // An empty item, or one that begins with raw lines, gets a blank line to carry it.
      if (body.empty() || body.front().kind != line_kind::text)
        body.insert(body.begin(), styled_line::blank());
      styled_line& first = body.front();
      std::vector<cell> cells;
      for (char32_t ch : marker) cells.push_back({ch, c.base});
      // Blanks from the end of the marker to where the first line's text already stood, and never
      // fewer than one. With a list at column 0, "9." and text at column 4, the gap is 4 - 0 - 2 =
      // 2. Code that opens an item keeps its extra indent this way, and a line without cells falls
      // back on the item's own indent.
      int gap = std::max(
          1, (first.cells.empty() ? inner.indent : first.indent) - c.indent - int(marker.size()));
      cells.insert(cells.end(), gap, cell{U' ', c.base});
      cells.insert(cells.end(), first.cells.begin(), first.cells.end());
      // The line now starts at the list's indent and has the marker among its cells. When an item
      // opens with another list, that list's first line already holds its marker, so both markers
      // end up on one line.
      first = text_line(c.indent, std::move(cells), true);
      if (!tight && !lines.empty()) lines.push_back(styled_line::blank());
      // Taken after the separating blank line, so the run covers the item alone. Runs are half
      // open: a first item of three lines is {0, 3}, and in a loose list the next one starts at 4.
      int from = int(lines.size());
      lines.insert(lines.end(), body.begin(), body.end());
      if (item_lines) item_lines->push_back({from, int(lines.size())});
    }
    return lines;
  }

  // The blocks inside a list item or a block quote, a blank line between them unless tight.
  std::vector<styled_line> children(cmark_node* node, const context& c, bool tight) {
    // Children that draw nothing, such as HTML blocks, are skipped before the separator is added,
    // so they leave no doubled blank line.
    std::vector<styled_line> lines;
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
      std::vector<styled_line> part = block(child, c);
      if (part.empty()) continue;
      if (!lines.empty() && !tight) lines.push_back(styled_line::blank());
      lines.insert(lines.end(), part.begin(), part.end());
    }
    return lines;
  }

  std::vector<styled_line> heading_lines(const std::vector<cell>& cells, const context& c) {
    std::vector<styled_line> lines;
    for (auto& wrapped : wrap(cells, c.width, false))
      lines.push_back(text_line(c.indent, std::move(wrapped), lines.empty()));
    return lines;
  }

  // Draws one block of any kind below the top level, and most kinds at the top level too. It calls
  // itself through children, list and the callback given to note_lines, so the caller must have
  // checked the depth with too_deep.
  std::vector<styled_line> block(cmark_node* node, const context& c) {
    std::string_view type = cmark_node_get_type_string(node);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_PARAGRAPH:
        return paragraph(node, c);
      case CMARK_NODE_CODE_BLOCK:
        return code(node, c);
      case CMARK_NODE_THEMATIC_BREAK:
        return rule(c);
      case CMARK_NODE_HTML_BLOCK:
        return {};  // read as HTML before the layout
      case CMARK_NODE_CUSTOM_BLOCK:
        if (!is_custom(node, notes_node)) return children(node, c, false);
        return note_lines(node, c.indent, c.width, s.colours,
                          [&](cmark_node* n, int indent, int width) {
                            return block(n, {indent, width, c.base});
                          });
      case CMARK_NODE_LIST:
        return list(node, c);
      case CMARK_NODE_BLOCK_QUOTE:
        return children(node, {c.indent + 2, c.width - 2, s.colours.quote}, false);
      // A heading inside a quote, list or note is drawn as lines only. Its attributes are taken
      // off so the braces don't show, and the result is dropped, because pages and keys come from
      // heading_item.
      case CMARK_NODE_HEADING: {
        std::vector<cell> cells = inline_cells(
            node, s.colours.for_heading(cmark_node_get_heading_level(node)), s.colours);
        heading_attributes(cells);
        return heading_lines(cells, c);
      }
      default:
        // Tables are recognised by their type string because cmark-gfm's extension node types are
        // variables set at run time, which can't be case labels.
        if (type == "table") return draw_table(node, c.indent, c.width, s.colours).lines;
        return children(node, c, false);
    }
  }

  // A top-level block, with the runs of its lines that a page edge should not cut.
  layout_item block_item(cmark_node* node, const context& c) {
    layout_item item;
    std::string_view type = cmark_node_get_type_string(node);
    if (type == "table") {
      drawn_table table = draw_table(node, c.indent, c.width, s.colours);
      item.lines = std::move(table.lines);
      item.repeat = table.header_lines;
      item.whole = std::move(table.rows);
      // The run for the whole table goes in front of the runs for its rows.
      item.whole.insert(item.whole.begin(), {0, int(item.lines.size())});
    } else if (cmark_node_get_type(node) == CMARK_NODE_LIST) {
      // Calls list directly rather than through block, because only this call can hand over
      // item.whole to receive the runs of the items. Lists nested inside record none.
      item.lines = list(node, c, &item.whole);
    } else {
      item.lines = block(node, c);
      // A page's notes read as one list under their rule.
      if (cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK || is_custom(node, notes_node))
        item.whole.push_back({0, int(item.lines.size())});
    }
    // One warning per block is enough, so the search stops at the first text line past the edge.
    for (const styled_line& line : item.lines)
      if (line.kind == line_kind::text && shown_width(line) > screen_columns) {
        warn(cmark_node_get_start_line(node), cmark_node_get_start_column(node),
             "this block reaches column " + std::to_string(shown_width(line)) +
                 "; only Right shows what lies past column 80");
        break;
      }
    return item;
  }

  // What a heading's braces asked for. The flag given tells "no key wanted" from "nothing said":
  // {-} sets it and leaves label empty, {F2} sets it with label '2', and a heading without either
  // leaves it false.
  struct attributes {
    std::optional<char> label;
    bool given = false;
    bool compact = false;
    bool marker_above = false;
  };

  // Takes a closing "{...}" off the heading's cells and reads it, when every word in it is an
  // attribute; otherwise the braces are the heading's text ("Returns {string}").
  static attributes heading_attributes(std::vector<cell>& cells) {
    attributes found;
    std::size_t end = cells.size();
    while (end > 0 && is_blank(cells[end - 1].ch)) --end;
    if (end == 0 || cells[end - 1].ch != U'}') return found;
    // Scans back to the nearest opening brace and leaves open one past it, so zero means there is
    // none. In "Setup {F2}" the brace is cell 6 and open is 7.
    std::size_t open = end - 1;
    while (open > 0 && cells[open - 1].ch != U'{') --open;
    if (open == 0) return found;
    std::string inside;
    for (std::size_t i = open; i + 1 < end; ++i) append_utf8(inside, cells[i].ch);
    std::istringstream words(inside);
    std::string word;
    while (words >> word) {
      std::string upper = word;
      // Keys are matched in upper case, so f2 works as F2, while the other words must be in lower
      // case as written. The cast is needed because toupper is undefined for negative values.
      for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      if (upper == "-") {
        found.given = true;
        found.label.reset();
      } else if (upper.size() >= 2 && upper[0] == 'F' &&
                 (upper == "F10" || (upper.size() == 2 && upper[1] >= '1' && upper[1] <= '9'))) {
        found.given = true;
        found.label = upper == "F10" ? '0' : upper[1];
      } else if (word == "compact") {
        found.compact = true;
      } else if (word == "marker-above") {
        found.marker_above = true;
      } else {
        // One unknown word makes the whole group text: what was read before it is discarded, and
        // the cells are still untouched because they are cut only after the loop.
        return {};
      }
    }
    // Drops the opening brace and all that follows, then the blanks before it, so "Setup {F2}"
    // becomes "Setup". Empty braces hold no unknown word and are removed as well.
    cells.resize(open - 1);
    while (!cells.empty() && is_blank(cells.back().ch)) cells.pop_back();
    return found;
  }

  static std::string plain(const std::vector<cell>& cells) {
    std::string out;
    // A title is one line: a hard break in the heading is a blank in its menu entry and footer,
    // and its note references stay out of both.
    for (const cell& c : cells)
      if (!c.note_reference)
        append_utf8(out, c.ch == wide_blank || c.ch == hard_break ? U' ' : c.ch);
    return out;
  }

  // `shift` lifts the levels so that the highest level present makes the parts.
  layout_item heading_item(cmark_node* node, const context& c, int shift) {
    // If the highest heading in the document is level 2, shift is 1: level 2 becomes 1 and makes
    // parts, level 3 becomes 2 and makes pages. Colours follow the shifted level.
    int level = cmark_node_get_heading_level(node) - shift;
    std::uint8_t style = s.colours.for_heading(level);
    std::vector<cell> cells = inline_cells(node, style, s.colours);
    attributes given = heading_attributes(cells);
    layout_item item;
    item.level = level;
    item.label = given.label;
    item.labelled_by_author = given.given;
    item.compact = given.compact;
    item.marker_above = given.marker_above;
    item.title = plain(cells);
    item.line = cmark_node_get_start_line(node);
    item.column = cmark_node_get_start_column(node);
    std::vector<styled_line> lines = heading_lines(cells, c);
    if (level <= 2) {
      item.kind = item_kind::page;
      std::uint8_t underline = s.colours.underline.value_or(style);
      // The rule under a page heading is as long as the longest of its wrapped lines, not as wide
      // as the page.
      int longest = 0;
      for (const styled_line& l : lines) longest = std::max(longest, int(l.cells.size()));
      if (!item.compact)
        lines.push_back(text_line(
            c.indent,
            std::vector<cell>(longest, cell{level == 1 ? s.part_rule : s.heading_rule, underline}),
            false));
    } else {
      // A heading in the flow keeps its first line of text with it; with a key, a marker line
      // stands above it.
      if (given.given && given.label) {
        styled_line marker;
        marker.kind = line_kind::marker;
        marker.label = given.label;
        lines.insert(lines.begin(), marker);
      }
      // Counted after the marker line went in, so a two-line heading with a key keeps 3 lines
      // together.
      item.keep = int(lines.size());
      if (!given.label) item.level = 0;  // not a place a key reaches
    }
    item.lines = std::move(lines);
    return item;
  }
};

// The first quote or list nested deeper than the layout takes, or null. The walk is cmark's own
// iterator, which needs no stack of ours however deep the tree.
cmark_node* too_deep(cmark_node* block) {
  cmark_iter* walk = cmark_iter_new(block);
  cmark_node* found = nullptr;
  int depth = 0;
  // Only quotes and lists change the depth, once on entering and once on leaving, so siblings
  // don't add up. The walk ends at the first node on level 65. That node belongs to the tree, so
  // it stays valid after the iterator is freed.
  for (cmark_event_type event; !found && (event = cmark_iter_next(walk)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(walk);
    cmark_node_type type = cmark_node_get_type(node);
    if (type != CMARK_NODE_BLOCK_QUOTE && type != CMARK_NODE_LIST) continue;
    if (event == CMARK_EVENT_EXIT) {
      --depth;
    } else if (++depth > deepest_nesting) {
      found = node;
    }
  }
  cmark_iter_free(walk);
  return found;
}

}  // namespace

std::vector<layout_item> layout_items(cmark_node* document, const settings& s,
                                      std::vector<document::diagnostic>& problems) {
  renderer r{s, problems};
  context top{s.margin, s.width, s.colours.text};
  std::vector<layout_item> items;
  bool part_open = false;  // a part whose menu place is still to come
  // Whether the next item is set apart from the one before. It turns false after a compact page
  // heading or a heading in the flow, and true again once a block with lines has been added.
  bool next_separated = true;
  int highest = 6;
  for (cmark_node* node = cmark_node_first_child(document); node; node = cmark_node_next(node))
    if (cmark_node_get_type(node) == CMARK_NODE_HEADING)
      highest = std::min(highest, cmark_node_get_heading_level(node));
  // Adds the menu of the open part, if there is one. Running it just before the next page heading
  // puts the menu after the part's opening content: part, paragraph, menu, page.
  auto close_part = [&] {
    if (!part_open) return;
    layout_item menu;
    menu.kind = item_kind::menu;
    items.push_back(menu);
    part_open = false;
  };
  for (cmark_node* node = cmark_node_first_child(document); node; node = cmark_node_next(node)) {
    if (cmark_node_get_type(node) == CMARK_NODE_HEADING) {
      layout_item item = r.heading_item(node, top, highest - 1);
      if (item.kind == item_kind::page) {
        close_part();
        // Must come after close_part, which clears the flag for the previous part. The item's
        // fields are read here because the push below moves it away.
        part_open = item.level == 1;
        next_separated = !item.compact;
        items.push_back(std::move(item));
        continue;
      }
      item.separated = next_separated;
      next_separated = false;
      items.push_back(std::move(item));
      continue;
    }
    // Checked before block_item, whose recursion goes as deep as the tree. The block is left out
    // and the error names the first quote or list past the limit.
    if (cmark_node* deep = too_deep(node)) {
      r.error(cmark_node_get_start_line(deep), cmark_node_get_start_column(deep),
              "quotes and lists are nested more than " + std::to_string(deepest_nesting) +
                  " levels deep here; take some levels out");
      continue;
    }
    layout_item item = r.block_item(node, top);
    // A block without lines leaves next_separated alone, so a paragraph after a heading stays
    // close to it even with an HTML block between them.
    if (item.lines.empty()) continue;
    item.separated = next_separated;
    next_separated = true;
    items.push_back(std::move(item));
  }
  // The last part has no page heading after it to trigger its menu.
  close_part();
  return items;
}

}  // namespace authoring
