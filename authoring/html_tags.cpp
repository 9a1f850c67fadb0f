// The kinds of HTML elements as the HTML reading treats them, and small helpers over gumbo's tree.
#include "authoring/html_tags.h"

#include <cctype>
#include <set>

namespace authoring {

namespace {

// Sorts HTML tags into kinds by fixed tables and wraps the parts of gumbo's tree that the reading
// needs. The kinds are independent questions, and a tag may answer to several: li is both silent
// and a block, while form is a block whose loss is reported. Names are compared in lower case, the
// form tag_name gives, so entries in this set must be lower case too.
const std::set<std::string_view> silent_tags = {
    "html",   "body",       "div",     "p",       "section",  "article", "main",       "header",
    "footer", "nav",        "aside",   "tbody",   "thead",    "tfoot",   "tr",         "td",
    "th",     "li",         "ul",      "ol",      "a",        "picture", "source",     "wbr",
    "figure", "figcaption", "hgroup",  "address", "colgroup", "col",     "caption",    "dl",
    "dt",     "dd",         "details", "summary", "table",    "pre",     "blockquote", "noscript"};

}  // namespace

bool is_silent(std::string_view name) { return silent_tags.count(name) != 0; }

// A tag listed here loses its whole subtree, so adding one also removes any text inside it.
bool drops_content(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_META:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
      return true;
    default:
      return false;
  }
}

bool is_block_tag(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_FIELDSET:
      return true;
    default:
      return false;
  }
}

// Callers use the 0 as false, so one call both tests for a heading and gives its level.
int heading_level(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_H1:
      return 1;
    case GUMBO_TAG_H2:
      return 2;
    case GUMBO_TAG_H3:
      return 3;
    case GUMBO_TAG_H4:
      return 4;
    case GUMBO_TAG_H5:
      return 5;
    case GUMBO_TAG_H6:
      return 6;
    default:
      return 0;
  }
}

std::string tag_name(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece piece = element.original_tag;
  // Narrows the piece from the whole tag to its name, so <My-Tag x="1"> gives My-Tag, and my-tag
  // after the loop. It works on a copy, as element is const.
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data ? piece.data : "", piece.length);
  // The cast is needed because tolower is undefined for negative values, which bytes above 127 can
  // have as plain char.
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The value belongs to the parse tree and is gone once the gumbo output is destroyed.
const char* attribute(const GumboElement& element, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&element.attributes, name);
  return a ? a->value : nullptr;
}

const GumboVector& children_of(const GumboNode* node) {
  // Static, because a reference to it is returned; text and comments thus have an empty list of
  // children.
  static const GumboVector none = {nullptr, 0, 0};
  if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
    return node->v.element.children;
  if (node->type == GUMBO_NODE_DOCUMENT) return node->v.document.children;
  return none;
}

// gumbo gives text made only of white space a type of its own; all three types keep their
// characters in v.text.
bool is_text(const GumboNode* node) {
  return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
         node->type == GUMBO_NODE_CDATA;
}

bool is_element(const GumboNode* node, GumboTag tag) {
  return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag;
}

// A blank at either end is kept as one, so " a \n b" gives " a b" and pure white space gives " ",
// which callers compare against. Runs are joined within one call only, not across neighbouring
// text nodes.
std::string collapsed(std::string_view text) {
  std::string out;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
    if (!blank)
      out += c;
    else if (out.empty() || out.back() != ' ')
      out += ' ';
  }
  return out;
}

}  // namespace authoring
