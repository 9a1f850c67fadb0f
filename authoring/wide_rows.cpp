#include "authoring/wide_rows.h"

#include <cmark-gfm.h>

#include <string>

namespace authoring {
namespace {

// The byte offset of the bar past the limit on a line, or npos.
std::size_t bar_past_limit(std::string_view line) {
  int bars = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '|' && ++bars > widest_table_row) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace

std::vector<document::diagnostic> check_row_widths(std::string_view text) {
  // A line past the limit needs more bars than that in the whole text, which few texts have.
  int bars = 0;
  for (std::size_t at = 0;
       bars <= widest_table_row && (at = text.find('|', at)) != std::string_view::npos; ++at)
    ++bars;
  if (bars <= widest_table_row) return {};
  std::vector<std::string_view> lines = split_lines(text);
  std::vector<std::size_t> past(lines.size());
  bool any = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    past[n] = bar_past_limit(lines[n]);
    any = any || past[n] != std::string_view::npos;
  }
  std::vector<document::diagnostic> problems;
  if (!any) return problems;
  // Without the table extension the parse is linear, and it tells paragraphs from code.
  cmark_node* document = cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT);
  cmark_iter* walk = cmark_iter_new(document);
  for (cmark_event_type event; (event = cmark_iter_next(walk)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(walk);
    if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_PARAGRAPH) continue;
    for (int line = cmark_node_get_start_line(node); line <= cmark_node_get_end_line(node);
         ++line) {
      std::size_t at =
          line >= 1 && std::size_t(line) <= lines.size() ? past[line - 1] : std::string_view::npos;
      if (at == std::string_view::npos) continue;
      problems.push_back({document::severity::error, line, int(at) + 1,
                          "more than " + std::to_string(widest_table_row) +
                              " column bars (|) on this line, more than a table can show; split "
                              "the table, or write \\| for a bar that is no column"});
      past[line - 1] = std::string_view::npos;  // once, even where paragraphs nest
    }
  }
  cmark_iter_free(walk);
  cmark_node_free(document);
  return problems;
}

}  // namespace authoring
