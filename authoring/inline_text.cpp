#include "authoring/inline_text.h"

#include <cstring>

#include "authoring/utf8.h"
#include "authoring/wrapping.h"

namespace authoring {
namespace {

void append_text(std::vector<cell>& out, const char* text, std::uint8_t attribute) {
  std::vector<char32_t> chars;
  decode_utf8(text ? text : "", chars);
  for (char32_t c : chars) out.push_back({c == U'\t' ? U' ' : c, attribute});
}

void render(cmark_node* node, std::uint8_t attribute, const styles& colours,
            std::vector<cell>& out) {
  for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
    switch (cmark_node_get_type(child)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_HTML_INLINE:
        append_text(out, cmark_node_get_literal(child), attribute);
        break;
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
      case CMARK_NODE_IMAGE: {
        // An image shows its description.
        render(child, attribute, colours, out);
        break;
      }
      default:
        render(child, attribute, colours, out);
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
