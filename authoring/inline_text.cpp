/*
 * Flattens the inline tree under a Markdown block into one run of styled cells. inline_cells
 * starts a recursion in which render visits the children in order, and each node either appends
 * cells or hands its subtree the attribute to use. Styles do not combine: the innermost styled
 * element replaces the one around it. All output goes to the end of one shared vector, so a case
 * that must flag its own cells remembers the size beforehand and marks the tail afterwards.
 */
#include "authoring/inline_text.h"

#include <algorithm>
#include <cstring>

#include "authoring/gfm_nodes.h"
#include "authoring/utf8.h"
#include "authoring/wrapping.h"

namespace authoring {
namespace {

void append_text(std::vector<cell>& out, const char* text, std::uint8_t attribute) {
  std::size_t bytes = text ? std::strlen(text) : 0;  // at least one per character
  // Growth stays at least double, since reserving the exact sum for each of many short nodes could
  // reallocate nearly every time. With capacity 100, size 98 and 5 bytes, 200 is reserved, not
  // 103.
  if (out.capacity() < out.size() + bytes)
    out.reserve(std::max(2 * out.capacity(), out.size() + bytes));
  // A line end in a text node is a hard break where the node's parent takes no break node.
  for_each_character(std::string_view(text ? text : "", bytes), [&](char32_t c) {
    out.push_back({c == U'\t' ? U' ' : c == U'\n' ? hard_break : c, attribute});
  });
}

// Each byte becomes one cell with no UTF-8 decoding, so `text` must be ASCII.
void append_plain(std::vector<cell>& out, std::string_view text, std::uint8_t attribute) {
  for (char c : text) out.push_back({char32_t(c), attribute});
}

void render(cmark_node* node, std::uint8_t attribute, const styles& colours,
            std::vector<cell>& out) {
  for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
    switch (cmark_node_get_type(child)) {
      case CMARK_NODE_TEXT:
        append_text(out, cmark_node_get_literal(child), attribute);
        break;
      case CMARK_NODE_HTML_INLINE:
        break;  // read as HTML before the layout: a tag never shows
      case CMARK_NODE_CODE: {
        std::size_t from = out.size();
        append_text(out, cmark_node_get_literal(child), colours.code);
        for (std::size_t i = from; i < out.size(); ++i) out[i].code_span = true;
        break;
      }
      case CMARK_NODE_SOFTBREAK:
        out.push_back({U' ', attribute});
        break;
      case CMARK_NODE_LINEBREAK:
        out.push_back({hard_break, attribute});
        break;
      case CMARK_NODE_EMPH:
        render(child, colours.emphasis, colours, out);
        break;
      case CMARK_NODE_STRONG:
        render(child, colours.strong, colours, out);
        break;
      case CMARK_NODE_LINK:
        render(child, colours.link, colours, out);
        break;
      case CMARK_NODE_IMAGE:
        // The picture cannot be shown; its description stands in, marked as an image's.
        append_plain(out, cmark_node_first_child(child) ? "[image: " : "[image", colours.image);
        // An image without a description adds nothing here, so the brackets close as "[image]".
        render(child, colours.image, colours, out);
        append_plain(out, "]", colours.image);
        break;
      case CMARK_NODE_FOOTNOTE_REFERENCE:
        append_plain(out, "[", colours.note);
        append_text(out, cmark_node_get_literal(child), colours.note);
        append_plain(out, "]", colours.note);
        break;
      case CMARK_NODE_CUSTOM_INLINE: {
        std::size_t from = out.size();
        bool note = is_custom(child, note_node);
        render(child,
               is_custom(child, kbd_node) ? colours.kbd
               : note                     ? colours.note
                                          : attribute,
               colours, out);
        for (std::size_t i = from; i < out.size(); ++i) out[i].note_reference = note;
        break;
      }
      default:
        // The strikethrough type is a variable set when the extension registers, not a constant,
        // so it cannot be a case label. Other unlisted nodes pass their surroundings' attribute to
        // their children.
        render(child,
               cmark_node_get_type(child) == CMARK_NODE_STRIKETHROUGH ? colours.strike : attribute,
               colours, out);
        break;
    }
  }
}

}  // namespace

std::vector<cell> inline_cells(cmark_node* node, std::uint8_t base, const styles& colours) {
  std::vector<cell> out;
  render(node, base, colours, out);
  return out;
}

}  // namespace authoring
