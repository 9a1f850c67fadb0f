// The steps from Markdown to document text: front matter, the parse, characters, raw HTML, notes,
// blocks, labels, menus, pages, and the text with its colour codes.
#include "authoring/markdown_document.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "authoring/blocks.h"
#include "authoring/front_matter.h"
#include "authoring/html_fragments.h"
#include "authoring/node_characters.h"
#include "authoring/notes.h"
#include "authoring/pages.h"
#include "authoring/styled_line.h"
#include "authoring/transliteration.h"
#include "authoring/volumes.h"
#include "authoring/wide_rows.h"
#include "cp437/utf8.h"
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

// An error at the first byte that is no part of a UTF-8 character, if there is one.
std::optional<document::diagnostic> invalid_utf8(std::string_view source) {
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(source.data()),
                                      source.size());
  int line = 1, column = 1;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] < 0x80) {
      if (bytes[i++] == '\n')
        ++line, column = 1;
      else
        ++column;
      continue;
    }
    cp437::utf8_step step = cp437::next_utf8(bytes, i);
    if (step.fault != cp437::utf8_fault::none)
      return document::diagnostic{document::severity::error, line, column,
                                  "invalid UTF-8; save the file as UTF-8"};
    if (step.character == U'\n')
      ++line, column = 1;
    else
      ++column;
    i += step.length;
  }
  return std::nullopt;
}

// Text the layout made of its own (from HTML it decoded, say) has no source place; its characters
// are fixed all the same, so the document never holds one without a byte.
void fix_laid_out(std::vector<styled_line>& lines, character_check& check) {
  for (styled_line& line : lines) {
    if (std::all_of(line.cells.begin(), line.cells.end(),
                    [](const cell& c) { return in_code_page(c.ch); }))
      continue;
    std::vector<cell> fixed;
    for (const cell& c : line.cells) {
      for (char32_t d :
           check.fix(std::u32string(1, c.ch), [](std::size_t) { return source_place{}; }))
        fixed.push_back({d, c.attribute});
    }
    line.cells = std::move(fixed);
  }
}

// Problems without a place go last.
void in_source_order(std::vector<document::diagnostic>& problems) {
  auto key = [](const document::diagnostic& d) {
    return std::pair(d.line ? d.line : INT32_MAX, d.column);
  };
  std::stable_sort(problems.begin(), problems.end(),
                   [&](const auto& a, const auto& b) { return key(a) < key(b); });
}

}  // namespace

bool converted_document::ok() const { return !document::has_errors(problems); }

converted_document convert_markdown(std::string_view source, const conversion_options& options) {
  converted_document result;
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  if (auto bad = invalid_utf8(source)) {
    result.problems.push_back(*bad);
    return result;
  }
  front_matter front = read_front_matter(source);
  result.problems = front.problems;
  auto finish = [&] {
    in_source_order(result.problems);
    if (!result.ok()) result.text.clear();
    return result;
  };
  if (document::has_errors(result.problems)) return finish();
  settings s = front.values;

  std::vector<document::diagnostic> wide = check_row_widths(front.body);
  result.problems.insert(result.problems.end(), wide.begin(), wide.end());
  if (document::has_errors(result.problems)) return finish();

  character_check check(options.strict_characters || !s.transliterate);
  if (s.title) result.title = s.title = fix_text(*s.title, check, front.title_place);
  if (s.footer) s.footer = fix_text(*s.footer, check, front.footer_place);
  auto document = parse(front.body);
  fix_node_characters(document.get(), front.body, check);
  auto characters = check.problems();
  result.problems.insert(result.problems.end(), characters.begin(), characters.end());
  if (document::has_errors(result.problems)) return finish();
  read_html(document.get(), result.problems);
  gather_notes(document.get(), s.links);

  std::vector<layout_item> items = layout_items(document.get(), s, result.problems);
  if (document::has_errors(result.problems)) return finish();
  character_check late(false);
  // The text of some of the items; only a text that is kept adds its characters' problems.
  auto write = [&](std::vector<layout_item> some, bool kept) {
    std::vector<styled_line> lines = laid_out(std::move(some), s);
    character_check trial(false);
    fix_laid_out(lines, kept ? late : trial);
    return emit_document(lines, s.leading);
  };
  if (options.volume_names)
    result.volumes = volume_texts(items, s, write, options.volume_names, result.problems);
  else
    result.text = write(std::move(items), true);
  auto unplaced = late.problems();
  result.problems.insert(result.problems.end(), unplaced.begin(), unplaced.end());
  if (!options.volume_names && !fits_one_program(result.text)) {
    // The items went into the text; rather than keep a copy of them for this rare case, they are
    // laid out again, and the problems of the layout, already told, are not told twice.
    std::vector<document::diagnostic> told;
    result.problems.push_back(too_large(layout_items(document.get(), s, told), write, source));
  }
  return finish();
}

}  // namespace authoring
