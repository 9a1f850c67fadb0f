// The walk over the tree, and the way from a character of a literal back to its source place.
#include "authoring/node_characters.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cp437/utf8.h"

namespace authoring {
namespace {

// The line starts are found when a place is first asked for: most documents need none.
class source_index {
 public:
  explicit source_index(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }

  // The offset of a 1-based line and byte column as the parser counts them, kept inside the text.
  std::size_t offset(int line, int column) const {
    const std::vector<std::size_t>& starts = line_starts();
    if (line < 1) return 0;
    if (std::size_t(line) > starts.size()) return text_.size();
    return std::min(starts[line - 1] + std::size_t(std::max(column, 1) - 1), text_.size());
  }

  // The offset just past the end of a line, its line end included.
  std::size_t line_end(int line) const {
    const std::vector<std::size_t>& starts = line_starts();
    if (line < 1 || std::size_t(line) >= starts.size()) return text_.size();
    return starts[line];
  }

  // The line and the column in characters of an offset. Places are asked for in text order, so
  // the count goes on from the last one when it is on the same line.
  source_place place(std::size_t at) const {
    const std::vector<std::size_t>& starts = line_starts();
    auto next = std::upper_bound(starts.begin(), starts.end(), at);
    int line = int(next - starts.begin());
    std::size_t from = *(next - 1);
    int column = 1;
    if (line == last_.line && last_offset_ <= at) from = last_offset_, column = last_.column;
    for (std::size_t i = from; i < at; ++i)
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
    last_ = {line, column};
    last_offset_ = at;
    return last_;
  }

 private:
  const std::vector<std::size_t>& line_starts() const {
    if (line_starts_.empty()) {
      line_starts_.push_back(0);
      for (std::size_t i = 0; (i = text_.find('\n', i)) != std::string_view::npos;)
        line_starts_.push_back(++i);
    }
    return line_starts_;
  }

  std::string_view text_;
  mutable std::vector<std::size_t> line_starts_;
  mutable source_place last_;
  mutable std::size_t last_offset_ = 0;
};

// The length of an entity or numeric character reference at text[at], or 0 when none starts there.
std::size_t reference_length(std::string_view text, std::size_t at) {
  if (text[at] != '&') return 0;
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
  }
  std::size_t name = i;
  while (i < text.size() && i - at < 40 && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
  if (i == name || i >= text.size() || text[i] != ';') return 0;
  return i + 1 - at;
}

std::u32string decoded(const char* literal) {
  std::string_view text = literal ? literal : "";
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size();) {
    cp437::utf8_step step = cp437::next_utf8(bytes, i);
    out += step.fault == cp437::utf8_fault::none ? step.character : U'\uFFFD';
    i += step.length;
  }
  return out;
}

std::string encoded(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) cp437::append_utf8(out, c);
  return out;
}

// The source offset of every character of a literal, found by reading the source from `from` to
// `to` beside it: a character written as itself is where the source has it; one the source spells
// as a reference is at its "&"; markup between them (escapes, quote and list marks, indents) is
// passed over. A character the parser made of its own (U+FFFD for a NUL byte) is not looked for
// past a short distance, and is placed where the reading stands.
std::vector<std::size_t> offsets_of(std::u32string_view chars, std::string_view source,
                                    std::size_t from, std::size_t to) {
  constexpr std::size_t farthest = 256;  // past any reference, escape or line prefix
  std::vector<std::size_t> offsets;
  offsets.reserve(chars.size());
  std::size_t i = from;
  for (char32_t c : chars) {
    std::string spelled = encoded(std::u32string_view(&c, 1));
    std::size_t start = i;
    std::optional<std::size_t> found;
    while (!found && i < to && i - start < farthest) {
      std::size_t length = 0;
      if (source.compare(i, spelled.size(), spelled) == 0)
        length = spelled.size();
      else if (c == U' ' && source[i] == '\n')  // a code span's line end reads as a blank
        length = 1;
      else
        length = reference_length(source, i);
      if (length) {
        found = i;
        i += length;
      } else {
        ++i;
      }
    }
    if (!found) i = start;
    offsets.push_back(found.value_or(std::min(start, to)));
  }
  return offsets;
}

// Every ASCII character is in code page 437, so most literals need no decoding to be passed.
bool ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool all_in_code_page(std::u32string_view chars) {
  return std::all_of(chars.begin(), chars.end(), in_code_page);
}

// The source span a node's literal comes from.
// The node, or the nearest one above it that has a place: nodes an extension makes after the parse
// (an autolink and its text) have none.
cmark_node* placed(cmark_node* node) {
  while (cmark_node_get_start_line(node) == 0 && cmark_node_parent(node))
    node = cmark_node_parent(node);
  return node;
}

std::pair<std::size_t, std::size_t> span_of(cmark_node* node, const source_index& index) {
  node = placed(node);
  int line = cmark_node_get_start_line(node);
  int column = cmark_node_get_start_column(node);
  int end_line = std::max(cmark_node_get_end_line(node), line);
  int length = 0, offset = 0;
  char fence = 0;
  if (cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK &&
      cmark_node_get_fenced(node, &length, &offset, &fence)) {
    ++line;  // the literal starts under the fence
    column = 1;
  }
  return {index.offset(line, column), index.line_end(end_line)};
}

// The character an entity or numeric reference of HTML stands for, if it is one.
std::optional<char32_t> referenced(std::u32string_view reference) {
  std::string name = encoded(reference.substr(1, reference.size() - 2));
  if (name.starts_with('#')) {
    bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    unsigned long value = 0;
    try {
      value = std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return std::nullopt;
    return char32_t(value);
  }
  const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
  if (!entity) return std::nullopt;
  return char32_t(entity->value);
}

// HTML text as HTML reads it again: a near form such as "<-" must not open a tag.
std::u32string escaped(std::u32string_view text) {
  std::u32string out;
  for (char32_t c : text) {
    if (c == U'<')
      out += U"&lt;";
    else if (c == U'>')
      out += U"&gt;";
    else if (c == U'&')
      out += U"&amp;";
    else
      out += c;
  }
  return out;
}

// Raw HTML keeps its references for the HTML reader to decode, so a reference to a character
// code page 437 lacks is replaced here, where its place is known, by what stands for it, as is
// every such character written as itself.
std::u32string fix_html(std::u32string_view chars, const std::vector<std::size_t>& offsets,
                        const source_index& index, character_check& check) {
  std::u32string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    std::size_t length = 0;
    if (chars[i] == U'&') length = reference_length(encoded(chars.substr(i, 40)), 0);
    std::optional<char32_t> c = length ? referenced(chars.substr(i, length)) : chars[i];
    if (!c || in_code_page(*c)) {
      out += chars[i];
      continue;
    }
    source_place at = index.place(offsets[i]);
    out += escaped(check.fix(std::u32string(1, *c), [&](std::size_t) { return at; }));
    if (length) i += length - 1;
  }
  return out;
}

void fix_literal(cmark_node* node, const source_index& index, character_check& check) {
  const char* literal = cmark_node_get_literal(node);
  cmark_node_type type = cmark_node_get_type(node);
  bool html = type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE;
  std::string_view bytes = literal ? literal : "";
  if (ascii(bytes) && (!html || bytes.find('&') == std::string_view::npos)) return;
  std::u32string chars = decoded(literal);
  if (all_in_code_page(chars) && (!html || chars.find(U'&') == std::u32string::npos)) return;
  auto [from, to] = span_of(node, index);
  std::vector<std::size_t> offsets = offsets_of(chars, index.text(), from, to);
  std::u32string fixed =
      html ? fix_html(chars, offsets, index, check)
           : check.fix(chars, [&](std::size_t i) { return index.place(offsets[i]); });
  cmark_node_set_literal(node, encoded(fixed).c_str());
}

// A link's address and title are found in the source from the link on: a bare address is its own
// text, and a written one follows its text.
void fix_link(cmark_node* node, const source_index& index, character_check& check) {
  auto [from, to] = span_of(node, index);
  for (bool url : {true, false}) {
    const char* text = url ? cmark_node_get_url(node) : cmark_node_get_title(node);
    if (ascii(text ? text : "")) continue;
    std::u32string chars = decoded(text);
    if (all_in_code_page(chars)) continue;
    std::vector<std::size_t> offsets = offsets_of(chars, index.text(), from, to);
    std::string fixed =
        encoded(check.fix(chars, [&](std::size_t i) { return index.place(offsets[i]); }));
    if (url)
      cmark_node_set_url(node, fixed.c_str());
    else
      cmark_node_set_title(node, fixed.c_str());
  }
}

}  // namespace

void fix_node_characters(cmark_node* document, std::string_view source, character_check& check) {
  source_index index(source);
  cmark_iter* iter = cmark_iter_new(document);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_CODE_BLOCK:
      case CMARK_NODE_HTML_BLOCK:
      case CMARK_NODE_HTML_INLINE:
        fix_literal(node, index, check);
        break;
      case CMARK_NODE_LINK:
      case CMARK_NODE_IMAGE:
        fix_link(node, index, check);
        break;
      default:
        break;
    }
  }
  cmark_iter_free(iter);
}

}  // namespace authoring
