// Reading raw HTML with gumbo. An HTML block is parsed on its own; a block of text holding inline
// HTML is written out whole as HTML (its Markdown elements as their tags, its other nodes as
// placeholders that keep them), parsed, and rebuilt, so that an open tag and its close tag, which
// the Markdown parser gives as separate nodes, enclose what lies between them.
#include "authoring/html_fragments.h"

#include <cmark-gfm-core-extensions.h>
#include <gumbo.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "authoring/gfm_nodes.h"
#include "authoring/html_tags.h"
#include "authoring/placed_blocks.h"

namespace authoring {
namespace {

// Collects the raw HTML nodes of a cmark tree, has gumbo parse their text and builds Markdown
// nodes from the resulting elements. gather finds the nodes to treat before anything changes; one
// html_reader then rebuilds the blocks of text, replaces the HTML blocks and reports last, so its
// counts cover the whole document. Block elements go through block_of, which fills a
// block_builder; inline content goes through inline_of, which never returns to block reading. The
// text, its offsets and the set-aside nodes are reset by begin for each parse, while the counts of
// dropped tags live as long as the reader.
constexpr std::string_view placeholder_tag = "foliant-node";

// Elements nested deeper than this give their text alone: the reading recurses once per level,
// so input must not set the depth.
constexpr int deepest_html = 64;
// Holds the node's position in kept_ as a decimal number: write_inlines writes it and kept_for
// reads it back.
constexpr const char* placeholder_index = "data-n";

// Takes child over for good: it ends up in the tree or is freed, so the caller must not free it
// afterwards.
void append(cmark_node* parent, cmark_node* child) {
  if (!place_inline(parent, nullptr, child)) cmark_node_free(child);
}

cmark_node* text_node(const std::string& text) {
  cmark_node* node = cmark_node_new(CMARK_NODE_TEXT);
  cmark_node_set_literal(node, text.c_str());
  return node;
}

// A null node is no break, which lets the loops of trim_breaks stop at an empty container.
bool is_break(cmark_node* node) {
  if (!node) return false;
  const char* literal = cmark_node_get_literal(node);
  return cmark_node_get_type(node) == CMARK_NODE_LINEBREAK ||
         (cmark_node_get_type(node) == CMARK_NODE_TEXT && literal &&
          literal == std::string_view("\n"));
}

// An empty literal counts as blank too, since the search then finds no other character. Looking
// for ' ' alone is enough for text that has been through collapsed.
bool is_blank_text(cmark_node* node) {
  const char* literal = node ? cmark_node_get_literal(node) : nullptr;
  return node && cmark_node_get_type(node) == CMARK_NODE_TEXT && literal &&
         std::string_view(literal).find_first_not_of(' ') == std::string_view::npos;
}

// Hard breaks and blanks at the ends of a block of text stand for nothing.
void trim_breaks(cmark_node* node) {
  // Only direct children are tested, so a blank inside a closing <strong> stays. Each pass frees
  // one child and looks at the end afresh, so a mixed run of blanks and breaks goes whole.
  auto nothing = [](cmark_node* n) { return is_break(n) || is_blank_text(n); };
  while (nothing(cmark_node_first_child(node))) cmark_node_free(cmark_node_first_child(node));
  while (nothing(cmark_node_last_child(node))) cmark_node_free(cmark_node_last_child(node));
}

// A quote needs escaping only in an attribute, where it would end the value. The parser turns the
// entities back, so a < b goes out as a &lt; b and is read as a < b again.
void escape(std::string& out, std::string_view text, bool in_attribute) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += in_attribute ? "&quot;" : "\"";
        break;
      default:
        out += c;
    }
  }
}

// Where a piece of the HTML text being read came from in the Markdown source.
struct source_piece {
  // Byte offsets into html_, from included and to excluded; line and column belong to the byte at
  // from.
  std::size_t from, to;
  int line, column;
};

// One entry per tag name: the place and with_content come from the first element met, and count
// grows with each one.
struct dropped_kind {
  int line, column, count;
  bool with_content;
};

// One reader serves the whole document: replace_block and rebuild_inlines may be called many
// times, report once at the end, since each call to it adds the warnings again.
class html_reader {
 public:
  explicit html_reader(std::vector<document::diagnostic>& problems) : problems_(problems) {}

  // Builds the new blocks under a detached holder, so that html_block can stay in the tree as the
  // mark they are put before. HTML that yields no block, such as a lone comment, leaves nothing in
  // its place.
  void replace_block(cmark_node* html_block) {
    begin();
    const char* literal = cmark_node_get_literal(html_block);
    html_ = literal ? literal : "";
    // The text is the block's own, so a single piece covers it all.
    pieces_.push_back({0, html_.size(), cmark_node_get_start_line(html_block),
                       cmark_node_get_start_column(html_block)});
    cmark_node* holder = cmark_node_new(CMARK_NODE_DOCUMENT);
    parse([&](const GumboNode* root) {
      block_builder builder{*this, holder};
      for_children(root, [&](const GumboNode* n) { block_of(n, builder); });
      // Text after the last block element sits in an open paragraph that only close hands to
      // holder.
      builder.close();
    });
    // Each block goes right before html_block and so after those moved earlier, which keeps their
    // order.
    while (cmark_node* block = cmark_node_first_child(holder)) {
      cmark_node_unlink(block);
      if (!cmark_node_insert_before(html_block, block)) cmark_node_free(block);
    }
    cmark_node_free(holder);
    cmark_node_free(html_block);
  }

  // The order matters: write_inlines copies the children into html_ and unlinks those it keeps, so
  // freeing the rest does not take them along. Only then is the emptied container filled from the
  // parse.
  void rebuild_inlines(cmark_node* container) {
    begin();
    write_inlines(container);
    while (cmark_node* child = cmark_node_first_child(container)) cmark_node_free(child);
    parse([&](const GumboNode* root) {
      for_children(root, [&](const GumboNode* n) { inline_of(n, container); });
    });
    trim_breaks(container);
    // A placeholder can get lost, for instance inside an element dropped with its content. Its
    // node then has no parent and must be freed here.
    for (std::size_t i = 0; i < kept_.size(); ++i)
      if (!used_[i]) cmark_node_free(kept_[i]);
  }

  void report() {
    // The map is sorted by tag name, so the warnings come in that order and not by place.
    for (const auto& [name, kind] : dropped_) {
      std::string count =
          " (" + std::to_string(kind.count) + (kind.count == 1 ? " time)" : " times)");
      problems_.push_back({document::severity::warning, kind.line, kind.column,
                           kind.with_content
                               ? "HTML <" + name + "> dropped with its content" + count
                               : "HTML <" + name +
                                     "> has no effect here: its tags are dropped, its text kept" +
                                     count});
    }
  }

 private:
  // Gathers loose inline content into one open paragraph until a block arrives. While open, the
  // paragraph is outside the tree and belongs to the builder, so close must run before the builder
  // goes out of scope.
  struct block_builder {
    html_reader& reader;
    cmark_node* container;
    cmark_node* paragraph = nullptr;

    void inline_content(const GumboNode* n) {
      if (!paragraph) {
        // White space between two blocks must not open a paragraph; once one is open, the same
        // blank separates words and is kept.
        if (is_text(n) && collapsed(n->v.text.text) == " ") return;
        paragraph = cmark_node_new(CMARK_NODE_PARAGRAPH);
      }
      reader.inline_of(n, paragraph);
    }
    void add(cmark_node* block) {
      // The open paragraph goes in first, because its text came before this block.
      close();
      append(container, block);
    }
    void close() {
      if (!paragraph) return;
      trim_breaks(paragraph);
      // Visible text or a first child other than text keeps the paragraph: one holding just an
      // image stays, one holding blanks is freed.
      bool has_text = plain_text(paragraph).find_first_not_of(' ') != std::string::npos;
      cmark_node* first = cmark_node_first_child(paragraph);
      if (has_text || (first && cmark_node_get_type(first) != CMARK_NODE_TEXT))
        append(container, paragraph);
      else
        cmark_node_free(paragraph);
      paragraph = nullptr;
    }
  };

  // The counts, the depth and the place of the depth warning are left alone, as they span the
  // document. Clearing kept_ frees no node; rebuild_inlines has placed or freed them by then.
  void begin() {
    html_.clear();
    pieces_.clear();
    kept_.clear();
    used_.clear();
  }

  template <typename F>
  void parse(F&& build) {
    GumboOptions options = kGumboDefaultOptions;
    // The text is read as what may stand inside a body, and its top nodes become the children of
    // output->root.
    options.fragment_context = GUMBO_TAG_BODY;
    options.max_errors = 0;  // each error keeps a copy of the open elements: deep HTML would
                             // take memory by the square of its depth
    GumboOutput* output = gumbo_parse_with_options(&options, html_.data(), html_.size());
    // build must finish with the gumbo nodes and their strings before it returns, because the next
    // line frees them.
    build(output->root);
    gumbo_destroy_output(&options, output);
  }

  // The children of `container` as HTML; nodes that HTML cannot say are set aside as `kept_`.
  // The tag that stands for an inline container in the HTML text; empty for any other node.
  static std::string open_tag(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_EMPH:
        return "<em>";
      case CMARK_NODE_STRONG:
        return "<strong>";
      case CMARK_NODE_LINK: {
        std::string tag = "<a href=\"";
        // A quote in the URL would close the attribute early, hence the escaping for attributes. A
        // null URL is written as an empty one.
        escape(tag, cmark_node_get_url(node) ? cmark_node_get_url(node) : "", true);
        return tag + "\">";
      }
      default:
        // The strikethrough type is a variable set when the extension is registered, not a
        // constant, so it cannot be a case label.
        return cmark_node_get_type(node) == CMARK_NODE_STRIKETHROUGH ? "<del>" : "";
    }
  }

  // The children of `container` as HTML; nodes that HTML cannot say are set aside as `kept_`.
  // The walk is cmark's own iterator, which needs no stack of ours however deep the emphasis.
  void write_inlines(cmark_node* container) {
    cmark_iter* walk = cmark_iter_new(container);
    std::vector<cmark_node*> set_aside;
    for (cmark_event_type event; (event = cmark_iter_next(walk)) != CMARK_EVENT_DONE;) {
      cmark_node* c = cmark_iter_get_node(walk);
      // The iterator also gives the container's own enter and exit, which are no part of its
      // content.
      if (c == container) continue;
      std::string tag = open_tag(c);
      if (!tag.empty()) {
        // The close tag is cut from the open one up to its first blank or '>': <a href="x"> gives
        // </a>, and <em> gives </em>.
        html_ += event == CMARK_EVENT_ENTER
                     ? tag
                     : "</" + tag.substr(1, tag.find_first_of(" >") - 1) + ">";
        continue;
      }
      if (event != CMARK_EVENT_ENTER) continue;
      const char* literal = cmark_node_get_literal(c);
      switch (cmark_node_get_type(c)) {
        case CMARK_NODE_TEXT:
          escape(html_, literal ? literal : "", false);
          break;
        case CMARK_NODE_SOFTBREAK:
          // The line end is white space to collapsed, so a soft break comes back as a blank.
          html_ += '\n';
          break;
        case CMARK_NODE_LINEBREAK:
          html_ += "<br>";
          break;
        case CMARK_NODE_HTML_INLINE: {
          std::string_view raw = literal ? literal : "";
          // Recorded before the text is added, so that html_.size() is still its start: with 10
          // bytes written and a raw tag of 3, the piece runs from 10 to 13. Only raw HTML gets a
          // piece.
          pieces_.push_back({html_.size(), html_.size() + raw.size(), cmark_node_get_start_line(c),
                             cmark_node_get_start_column(c)});
          html_ += raw;
          break;
        }
        default:
          // The size of kept_ before the push is the index the node will have, so the first one
          // gets 0. The close tag is needed, since an unknown element left open would take in the
          // text that follows.
          html_ += "<" + std::string(placeholder_tag) + " " + placeholder_index + "=\"" +
                   std::to_string(kept_.size()) + "\"></" + std::string(placeholder_tag) + ">";
          kept_.push_back(c);
          used_.push_back(false);
          set_aside.push_back(c);
          cmark_iter_reset(walk, c, CMARK_EVENT_EXIT);  // its children go with it
          break;
      }
    }
    cmark_iter_free(walk);
    // Unlinking waits until the walk is over, because the iterator follows the sibling and parent
    // links of these nodes.
    for (cmark_node* c : set_aside) cmark_node_unlink(c);
  }

  // The node set aside for a placeholder element, once; null for any other element.
  cmark_node* kept_for(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN || tag_name(element) != placeholder_tag) return nullptr;
    const char* index = attribute(element, placeholder_index);
    std::size_t i = 0;
    // Raw HTML may itself hold an element of this name, so a missing, unreadable, too large or
    // already used index gives null. A node is thus handed out at most once, and for an HTML
    // block, where kept_ is empty, no index passes.
    if (!index || std::from_chars(index, index + std::strlen(index), i).ec != std::errc() ||
        i >= kept_.size() || used_[i])
      return nullptr;
    used_[i] = true;
    return kept_[i];
  }

  void note_dropped(const GumboNode* node, bool with_content) {
    const GumboElement& element = node->v.element;
    std::string name = tag_name(element);
    // A silent tag is passed over unless its content was lost with it.
    if (name.empty() || (!with_content && is_silent(name))) return;
    auto [kind, fresh] = dropped_.try_emplace(name, dropped_kind{0, 0, 0, with_content});
    if (fresh) std::tie(kind->second.line, kind->second.column) = place_of(offset_of(node));
    ++kind->second.count;
  }

  static std::size_t offset_of(const GumboNode* node) {
    if (is_text(node)) return node->v.text.start_pos.offset;
    // An element the parser added itself, such as a tbody around bare rows, has no original tag
    // and gets offset 0.
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.original_tag.length)
      return node->v.element.start_pos.offset;
    return 0;
  }

  // The source line and column of a place in the HTML text; 0, 0 when it is not known.
  std::pair<int, int> place_of(std::size_t offset) const {
    // The piece that holds the offset wins; failing that, the first one starting at or before it
    // serves as the point to count from.
    const source_piece* piece = nullptr;
    for (const source_piece& p : pieces_)
      if (p.from <= offset && (offset < p.to || !piece)) piece = &p;
    if (!piece) return {0, 0};
    int line = piece->line, column = piece->column + int(offset - piece->from);
    for (std::size_t i = piece->from; i < offset && i < html_.size(); ++i) {
      if (html_[i] == '\n') {
        ++line;
        column = int(offset - i);
      }
    }
    return {line, column};
  }

  // The text of an element for a code span or a code block: every character as written. The
  // walk keeps its own stack, so any depth is safe.
  std::string text_content(const GumboNode* node) {
    std::string out;
    std::vector<const GumboNode*> stack{node};
    while (!stack.empty()) {
      const GumboNode* n = stack.back();
      stack.pop_back();
      if (is_text(n)) {
        out += n->v.text.text;
        continue;
      }
      if (n->type != GUMBO_NODE_ELEMENT || drops_content(n->v.element.tag)) continue;
      if (n->v.element.tag == GUMBO_TAG_BR) {
        out += '\n';
        continue;
      }
      // kept_for has marked the node as used, so rebuild_inlines will not free it; that falls to
      // this method once the plain text is taken.
      if (cmark_node* kept = kept_for(n->v.element)) {
        out += plain_text(kept);
        cmark_node_free(kept);
        continue;
      }
      const GumboVector& children = children_of(n);
      // The last entry is read next, so the children are pushed in reverse to come out in document
      // order.
      for (unsigned i = children.length; i-- > 0;)
        stack.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    return out;
  }

  // Counts the levels of elements being read; past the deepest, an element gives its text.
  struct level {
    html_reader& reader;
    // Tied to the scope, the count goes down again on each way out of inline_of and block_of.
    explicit level(html_reader& r) : reader(r) { ++reader.depth_; }
    ~level() { --reader.depth_; }
    // Level 64 is still read with its tags, level 65 is not. A node that block_of passes on to
    // inline_of takes two levels.
    bool too_deep() const { return reader.depth_ > deepest_html; }
  };

  // The recursion ends here, as text_content needs no further calls of this kind. Nodes kept for
  // placeholders inside node also come out as plain text.
  void flatten(const GumboNode* node, cmark_node* parent) {
    append(parent, text_node(collapsed(text_content(node))));
    // A line other than 0 means that the warning has been given already.
    if (too_deep_place_.first) return;
    too_deep_place_ = place_of(offset_of(node));
    problems_.push_back({document::severity::warning, too_deep_place_.first, too_deep_place_.second,
                         "HTML nested more than " + std::to_string(deepest_html) +
                             " elements deep: the tags inside are dropped, their text kept"});
  }

  void inline_children(const GumboNode* node, cmark_node* parent) {
    for_children(node, [&](const GumboNode* n) { inline_of(n, parent); });
  }

  // The children are read while wrapper is still outside the tree; if append refuses it, they are
  // freed along with it.
  void wrapped(const GumboNode* node, cmark_node* parent, cmark_node* wrapper) {
    inline_children(node, wrapper);
    append(parent, wrapper);
  }

  // Adds nothing at the start of parent or after another break, so a div directly inside a div
  // gives one line end where the two begin, not two.
  void line_break(cmark_node* parent) {
    cmark_node* last = cmark_node_last_child(parent);
    if (last && !is_break(last)) append(parent, cmark_node_new(CMARK_NODE_LINEBREAK));
  }

  void inline_of(const GumboNode* node, cmark_node* parent) {
    level here(*this);
    if (here.too_deep()) return flatten(node, parent);
    if (is_text(node)) {
      append(parent, text_node(collapsed(node->v.text.text)));
      return;
    }
    if (node->type != GUMBO_NODE_ELEMENT) return;  // comments
    const GumboElement& element = node->v.element;
    // This comes before the tag switch, where a placeholder would pass for an unknown tag and be
    // reported as dropped.
    if (cmark_node* kept = kept_for(element)) {
      append(parent, kept);
      return;
    }
    if (drops_content(element.tag)) {
      note_dropped(node, true);
      return;
    }
    switch (element.tag) {
      case GUMBO_TAG_B:
      case GUMBO_TAG_STRONG:
        return wrapped(node, parent, cmark_node_new(CMARK_NODE_STRONG));
      case GUMBO_TAG_I:
      case GUMBO_TAG_EM:
      case GUMBO_TAG_CITE:
      case GUMBO_TAG_VAR:
      case GUMBO_TAG_DFN:
        return wrapped(node, parent, cmark_node_new(CMARK_NODE_EMPH));
      case GUMBO_TAG_DEL:
      case GUMBO_TAG_S:
      case GUMBO_TAG_STRIKE:
        return wrapped(node, parent,
                       cmark_node_new_with_ext(CMARK_NODE_STRIKETHROUGH,
                                               cmark_find_syntax_extension("strikethrough")));
      case GUMBO_TAG_CODE:
      case GUMBO_TAG_TT:
      case GUMBO_TAG_SAMP: {
        cmark_node* code = cmark_node_new(CMARK_NODE_CODE);
        // A code span holds a literal and no children, so elements inside it give their text
        // alone.
        cmark_node_set_literal(code, collapsed(text_content(node)).c_str());
        append(parent, code);
        return;
      }
      case GUMBO_TAG_KBD: {
        cmark_node* key = cmark_node_new(CMARK_NODE_CUSTOM_INLINE);
        // cmark has no node for keys; a custom inline whose on_enter text is kbd_node stands for
        // one.
        cmark_node_set_on_enter(key, std::string(kbd_node).c_str());
        return wrapped(node, parent, key);
      }
      case GUMBO_TAG_A: {
        const char* href = attribute(element, "href");
        // An anchor without href, such as a bare jump target, is no link, so its content goes
        // straight into parent.
        if (!href) return inline_children(node, parent);
        cmark_node* link = cmark_node_new(CMARK_NODE_LINK);
        cmark_node_set_url(link, href);
        return wrapped(node, parent, link);
      }
      case GUMBO_TAG_BR:
        append(parent, cmark_node_new(CMARK_NODE_LINEBREAK));
        return;
      case GUMBO_TAG_IMG: {
        cmark_node* image = cmark_node_new(CMARK_NODE_IMAGE);
        const char* src = attribute(element, "src");
        cmark_node_set_url(image, src ? src : "");
        const char* alt = attribute(element, "alt");
        // Blank alt text adds no child, just as if the attribute were missing.
        if (alt && collapsed(alt).find_first_not_of(' ') != std::string::npos)
          append(image, text_node(collapsed(alt)));
        append(parent, image);
        return;
      }
      case GUMBO_TAG_TD:
      case GUMBO_TAG_TH:
        inline_children(node, parent);
        // Reached when a table is read as inline content: each row is a block tag and gets its own
        // line, and this blank keeps the words of neighbouring cells apart.
        append(parent, text_node(" "));
        return;
      default:
        break;
    }
    if (is_block_tag(element.tag)) {
      // A block inside a line of text: lines of its own; a title line bold.
      line_break(parent);
      bool title = heading_level(element.tag) || element.tag == GUMBO_TAG_SUMMARY ||
                   element.tag == GUMBO_TAG_DT || element.tag == GUMBO_TAG_CAPTION;
      if (title)
        wrapped(node, parent, cmark_node_new(CMARK_NODE_STRONG));
      else
        inline_children(node, parent);
      line_break(parent);
      // An h2 inside a line of text is reported here, since it no longer gives a heading; a div is
      // silent.
      note_dropped(node, false);
      return;
    }
    // Elements without a node of their own, such as a span, are noted and their children go into
    // parent.
    note_dropped(node, false);
    inline_children(node, parent);
  }

  void blocks_into(const GumboNode* node, cmark_node* container) {
    block_builder inner{*this, container};
    for_children(node, [&](const GumboNode* n) { block_of(n, inner); });
    // Without this, an item holding only text would stay empty, as its paragraph would never reach
    // container.
    inner.close();
  }

  cmark_node* list_of(const GumboNode* node) {
    const GumboElement& element = node->v.element;
    cmark_node* list = cmark_node_new(CMARK_NODE_LIST);
    bool ordered = element.tag == GUMBO_TAG_OL;
    cmark_node_set_list_type(list, ordered ? CMARK_ORDERED_LIST : CMARK_BULLET_LIST);
    cmark_node_set_list_delim(list, CMARK_PERIOD_DELIM);
    cmark_node_set_list_tight(list, 1);
    int start = 1;
    // A value that is no number leaves start at 1; a negative one is raised to 0 below.
    if (const char* given = attribute(element, "start"))
      std::from_chars(given, given + std::strlen(given), start);
    cmark_node_set_list_start(list, std::max(0, start));
    for_children(node, [&](const GumboNode* n) {
      if (is_text(n) && collapsed(n->v.text.text) == " ") return;
      if (n->type != GUMBO_NODE_ELEMENT && !is_text(n)) return;
      cmark_node* item = cmark_node_new(CMARK_NODE_ITEM);
      if (is_element(n, GUMBO_TAG_LI)) {
        blocks_into(n, item);
      } else {
        // A child that is no li, such as a list put directly into a list, gets an item of its own,
        // because a list node takes only items.
        block_builder inner{*this, item};
        block_of(n, inner);
        inner.close();
      }
      append(list, item);
    });
    return list;
  }

  // A table as the Markdown table layout takes it: rows of cells of inline content, the first
  // row a header when the table gives one.
  cmark_node* table_of(const GumboNode* node, block_builder& builder) {
    struct html_row {
      const GumboNode* node;
      bool in_head;
    };
    std::vector<html_row> rows;
    for_children(node, [&](const GumboNode* part) {
      if (is_element(part, GUMBO_TAG_TR)) rows.push_back({part, false});
      if (is_element(part, GUMBO_TAG_CAPTION)) {
        cmark_node* caption = cmark_node_new(CMARK_NODE_PARAGRAPH);
        wrapped(part, caption, cmark_node_new(CMARK_NODE_STRONG));
        // Added at once, so the caption stands above the table, which block_of adds after this
        // method returns. It stays even when null is returned.
        builder.add(caption);
      }
      if (is_element(part, GUMBO_TAG_THEAD) || is_element(part, GUMBO_TAG_TBODY) ||
          is_element(part, GUMBO_TAG_TFOOT))
        for_children(part, [&](const GumboNode* r) {
          if (is_element(r, GUMBO_TAG_TR)) rows.push_back({r, is_element(part, GUMBO_TAG_THEAD)});
        });
    });
    auto cells_of = [](const GumboNode* row) {
      std::vector<const GumboNode*> cells;
      for_children(row, [&](const GumboNode* c) {
        if (is_element(c, GUMBO_TAG_TD) || is_element(c, GUMBO_TAG_TH)) cells.push_back(c);
      });
      return cells;
    };
    auto span_of = [](const GumboNode* cell) {
      int span = 1;
      // A colspan that is missing, unreadable, zero or negative counts as 1.
      if (const char* given = attribute(cell->v.element, "colspan"))
        std::from_chars(given, given + std::strlen(given), span);
      return std::max(span, 1);
    };
    // As many columns as the fullest row has cells; a cell spans the columns its row leaves free.
    int columns = 0;
    for (const html_row& r : rows) columns = std::max(columns, int(cells_of(r.node).size()));
    // Past this line rows has at least one entry, which the use of rows[0] relies on.
    if (columns == 0) return nullptr;
    auto first_cells = cells_of(rows[0].node);
    // A first row in a thead is a header, and so is one made of th cells alone. The test for empty
    // is needed because all_of is true of no cells.
    bool header = rows[0].in_head ||
                  (!first_cells.empty() &&
                   std::all_of(first_cells.begin(), first_cells.end(),
                               [](const GumboNode* c) { return is_element(c, GUMBO_TAG_TH); }));
    cmark_syntax_extension* extension = cmark_find_syntax_extension("table");
    // A cell made with the extension's own data is never freed by the library; the layout reads
    // nothing of a cell's but its children.
    auto new_cell = [extension] {
      cmark_node* cell = cmark_node_new(CMARK_NODE_TABLE_CELL);
      cmark_node_set_syntax_extension(cell, extension);
      return cell;
    };
    cmark_node* table = cmark_node_new_with_ext(CMARK_NODE_TABLE, extension);
    cmark_gfm_extensions_set_table_columns(table, std::uint16_t(columns));
    // A column takes the alignment of the first of its cells that gives one.
    std::vector<std::uint8_t> alignments(columns, 0);
    for (const html_row& r : rows) {
      int column = 0;
      for (const GumboNode* c : cells_of(r.node)) {
        const char* align = attribute(c->v.element, "align");
        std::string_view a = align ? align : "";
        // Spans can carry column past the last one, so the bound is checked before the index. An
        // entry still at 0 is open to a later row.
        if (column < columns && !alignments[column])
          alignments[column] = a == "center" ? 'c' : a == "right" ? 'r' : a == "left" ? 'l' : 0;
        column += span_of(c);
      }
    }
    cmark_gfm_extensions_set_table_alignments(table, std::uint16_t(columns), alignments.data());
    for (std::size_t n = 0; n < rows.size(); ++n) {
      cmark_node* row = cmark_node_new_with_ext(CMARK_NODE_TABLE_ROW, extension);
      // Only the first row can be the header; further rows of a thead become ordinary rows.
      cmark_gfm_extensions_set_table_row_is_header(row, n == 0 && header);
      int filled = 0;
      auto cells = cells_of(rows[n].node);
      for (std::size_t i = 0; i < cells.size(); ++i) {
        cmark_node* cell = new_cell();
        inline_children(cells[i], cell);
        trim_breaks(cell);
        append(row, cell);
        ++filled;
        // Room is held back for the cells still to come. With 3 columns and a row of 2 cells, the
        // first with colspan 3, free is 3 - 1 - 1 = 1: one empty cell follows the first, and the
        // second still fits.
        int free = columns - filled - int(cells.size() - i - 1);
        for (int more = std::min(span_of(cells[i]) - 1, free); more > 0; --more, ++filled)
          append(row, new_cell());
      }
      // Fills up short rows, so that each row has as many cells as the table has columns.
      for (; filled < columns; ++filled) append(row, new_cell());
      append(table, row);
    }
    return table;
  }

  void block_of(const GumboNode* node, block_builder& builder) {
    level here(*this);
    // For a node that is too deep, inline_content leads to inline_of, which finds the depth
    // exceeded as well and flattens it.
    if (is_text(node) || here.too_deep()) return builder.inline_content(node);
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const GumboElement& element = node->v.element;
    if (drops_content(element.tag)) return note_dropped(node, true);
    if (int level = heading_level(element.tag)) {
      cmark_node* heading = places_.heading(place_of(offset_of(node)).first);
      cmark_node_set_heading_level(heading, level);
      inline_children(node, heading);
      trim_breaks(heading);
      return builder.add(heading);
    }
    switch (element.tag) {
      case GUMBO_TAG_P: {
        // Ends the text before the element, then opens its paragraph directly. The second close
        // trims it and drops it when empty, so <p> </p> leaves nothing.
        builder.close();
        builder.paragraph = cmark_node_new(CMARK_NODE_PARAGRAPH);
        inline_children(node, builder.paragraph);
        return builder.close();
      }
      case GUMBO_TAG_SUMMARY:
      case GUMBO_TAG_DT:
      case GUMBO_TAG_CAPTION: {
        cmark_node* line = cmark_node_new(CMARK_NODE_PARAGRAPH);
        wrapped(node, line, cmark_node_new(CMARK_NODE_STRONG));
        // The blanks to trim lie inside the strong node, not in line itself.
        trim_breaks(cmark_node_first_child(line));
        return builder.add(line);
      }
      case GUMBO_TAG_UL:
      case GUMBO_TAG_OL:
        return builder.add(list_of(node));
      case GUMBO_TAG_BLOCKQUOTE:
      case GUMBO_TAG_DD: {
        cmark_node* quote = cmark_node_new(CMARK_NODE_BLOCK_QUOTE);
        blocks_into(node, quote);
        return builder.add(quote);
      }
      case GUMBO_TAG_PRE: {
        std::string text = text_content(node);
        // The text of a code block ends with a line end, so an empty pre gives one empty line.
        if (text.empty() || text.back() != '\n') text += '\n';
        // The fence stands on the line before the text, which begins on the line after <pre>
        // when a line break follows the tag.
        std::size_t after_tag = element.start_pos.offset + element.original_tag.length;
        int first = after_tag < html_.size() && html_[after_tag] == '\n' ? 1 : 0;
        cmark_node* code = places_.code_block(place_of(offset_of(node)).first + first - 1);
        cmark_node_set_literal(code, text.c_str());
        return builder.add(code);
      }
      case GUMBO_TAG_HR:
        return builder.add(cmark_node_new(CMARK_NODE_THEMATIC_BREAK));
      case GUMBO_TAG_TABLE: {
        // Ends the open paragraph even when table_of finds no cells and gives null.
        builder.close();
        if (cmark_node* table = table_of(node, builder)) builder.add(table);
        return;
      }
      default:
        break;
    }
    if (is_block_tag(element.tag) || element.tag == GUMBO_TAG_HTML ||
        element.tag == GUMBO_TAG_BODY || element.tag == GUMBO_TAG_NOSCRIPT ||
        element.tag == GUMBO_TAG_LI) {
      note_dropped(node, false);
      // Closing on both sides keeps the surrounding text apart: a<div>b</div>c gives three
      // paragraphs. The children share the builder, so their blocks land in the same container.
      builder.close();
      for_children(node, [&](const GumboNode* n) { block_of(n, builder); });
      return builder.close();
    }
    // From here down, blocks inside this element are read as lines of the paragraph.
    builder.inline_content(node);
  }

  std::vector<document::diagnostic>& problems_;
  // gumbo's elements point into this text, so it must not change while a parse is being read.
  std::string html_;
  std::vector<source_piece> pieces_;
  // These nodes are outside the tree once write_inlines ends, and belong to the reader until
  // kept_for hands them out.
  std::vector<cmark_node*> kept_;
  // As long as kept_; an entry turns true when its node is handed out.
  std::vector<bool> used_;
  std::map<std::string, dropped_kind> dropped_;
  int depth_ = 0;
  placed_blocks places_;
  std::pair<int, int> too_deep_place_{0, 0};
};

// The HTML blocks, and the blocks of text that hold inline HTML, in document order. The walk is
// cmark's own iterator, which needs no stack of ours however deep the tree.
void gather(cmark_node* document, std::vector<cmark_node*>& blocks,
            std::vector<cmark_node*>& texts) {
  cmark_iter* walk = cmark_iter_new(document);
  std::set<cmark_node*> seen;
  for (cmark_event_type event; (event = cmark_iter_next(walk)) != CMARK_EVENT_DONE;) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(walk);
    if (cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK) blocks.push_back(node);
    if (cmark_node_get_type(node) != CMARK_NODE_HTML_INLINE) continue;
    cmark_node* text = cmark_node_parent(node);
    // Climbs past emphasis, links and other inline nodes to the block around them, since a tag
    // opened inside emphasis may be closed outside it. The set then lists that block once, however
    // many tags it holds.
    while (text && (cmark_node_get_type(text) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE)
      text = cmark_node_parent(text);
    if (text && seen.insert(text).second) texts.push_back(text);
  }
  cmark_iter_free(walk);
}

}  // namespace

void read_html(cmark_node* document, std::vector<document::diagnostic>& problems) {
  std::vector<cmark_node*> blocks, texts;
  // Everything is collected before any change, because rebuilding frees nodes an iterator could
  // stand on. Rebuilding a text replaces inline nodes only, so the pointers in blocks stay valid.
  gather(document, blocks, texts);
  html_reader reader(problems);
  for (cmark_node* text : texts) reader.rebuild_inlines(text);
  for (cmark_node* block : blocks) reader.replace_block(block);
  reader.report();
}

}  // namespace authoring
