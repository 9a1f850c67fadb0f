// The steps from Markdown to document text: front matter, characters, the parse, blocks, labels,
// menus, pages, and the text with its colour codes.
#include "authoring/markdown_document.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "authoring/blocks.h"
#include "authoring/front_matter.h"
#include "authoring/html_fragments.h"
#include "authoring/notes.h"
#include "authoring/pages.h"
#include "authoring/styled_line.h"
#include "authoring/transliteration.h"
#include "authoring/wide_rows.h"
#include "document/validation.h"

namespace authoring {
namespace {

struct node_deleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};

std::unique_ptr<cmark_node, node_deleter> parse(const std::string& text) {
  cmark_gfm_core_extensions_ensure_registered();
  // Strikethrough wants two tildes, so that a single tilde stays a tilde.
  cmark_parser* parser =
      cmark_parser_new(CMARK_OPT_FOOTNOTES | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE);
  for (const char* extension : {"table", "strikethrough", "autolink", "tasklist"})
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(extension));
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* document = cmark_parser_finish(parser);
  cmark_parser_free(parser);
  return std::unique_ptr<cmark_node, node_deleter>(document);
}

}  // namespace

bool converted_document::ok() const { return !document::has_errors(problems); }

converted_document convert_markdown(std::string_view source, const conversion_options& options) {
  converted_document result;
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  front_matter front = read_front_matter(source);
  result.problems = front.problems;
  result.title = front.values.title;
  if (document::has_errors(result.problems)) return result;
  settings s = front.values;
  s.transliterate = s.transliterate || options.transliterate;

  checked_source checked = check_characters(front.body, s.transliterate);
  result.problems.insert(result.problems.end(), checked.problems.begin(), checked.problems.end());
  if (document::has_errors(result.problems)) return result;

  std::vector<document::diagnostic> wide = check_row_widths(checked.text);
  result.problems.insert(result.problems.end(), wide.begin(), wide.end());
  if (document::has_errors(result.problems)) return result;

  auto document = parse(checked.text);
  read_html(document.get(), result.problems);
  gather_notes(document.get(), s.links);
  std::vector<layout_item> items = layout_items(document.get(), s, result.problems);
  if (document::has_errors(result.problems)) return result;
  assign_labels(items, s);
  fill_menus(items, s);
  result.text = emit_document(paginate(items, s), s.leading);
  return result;
}

}  // namespace authoring
