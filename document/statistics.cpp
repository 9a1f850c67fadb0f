// Counting a text's lines, markup and special bytes.
#include "document/statistics.h"

#include "document/markup.h"

namespace document {
namespace {

constexpr int screen_columns = 80;

bool is_blank(std::uint8_t b) { return b == 0x20 || b == 0xFF; }

void count_line(std::span<const std::uint8_t> body, int index, document_statistics& stats) {
  int columns = 0;
  int columns_to_last_non_blank = 0;
  for_each_markup_item(body, [&](const markup_item& item) {
    switch (item.kind) {
      case item_kind::colour_code:
        ++stats.colour_codes;
        ++stats.colour_codes_by_attribute[item.value];
        if (columns >= screen_columns) stats.colour_code_past_column_80_lines.push_back(index);
        break;
      case item_kind::label_marker:
        stats.label_markers.push_back({index, item.value});
        break;
      case item_kind::escaped_tilde:
        ++stats.escaped_tildes;
        break;
      case item_kind::shown_tilde:
        stats.shown_tilde_lines.push_back(index);
        break;
      case item_kind::dropped_tilde:
        stats.dropped_tilde_lines.push_back(index);
        break;
      default:
        break;
    }
    if (item.columns() > 0) {
      columns += item.columns();
      if (item.kind != item_kind::character || !is_blank(item.value)) {
        columns_to_last_non_blank = columns;
      }
    }
  });
  if (columns > screen_columns) {
    ++stats.wide_lines;
    if (columns_to_last_non_blank <= screen_columns) {
      ++stats.wide_only_through_trailing_blanks;
    } else {
      stats.wide_lines_with_text_past_column_80.push_back(index);
    }
  }
}

}  // namespace

document_statistics compute_statistics(std::span<const std::uint8_t> text) {
  document_statistics stats;
  for (std::uint8_t b : text) {
    stats.form_feeds += b == 0x0C;
    stats.high_bytes += b >= 0x80;
    stats.ff_bytes += b == 0xFF;
    stats.nul_bytes += b == 0x00;
    stats.tab_bytes += b == 0x09;
    stats.eof_bytes += b == 0x1A;
  }
  std::uint8_t attribute = 0;
  if (leading_colour_code(text, attribute)) stats.leading_colour_code = attribute;

  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() &&
           !(text[end] == 0x0D && end + 1 < text.size() && text[end + 1] == 0x0A)) {
      ++end;
    }
    auto body = text.subspan(start, end - start);
    int index = stats.lines++;
    if (body.empty()) ++stats.empty_lines;
    if (int(body.size()) > stats.longest_line_length || stats.longest_line < 0) {
      stats.longest_line_length = int(body.size());
      stats.longest_line = index;
    }
    count_line(body, index, stats);
    start = end + 2;
  }
  return stats;
}

}  // namespace document
