#include "document/page_map.h"

#include <cstdio>
#include <optional>

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "document/markup.h"

namespace document {
namespace {

struct line_reading {
  std::string shown;  // UTF-8
  std::optional<std::uint8_t> marker;
};

line_reading read_line(std::span<const std::uint8_t> body) {
  line_reading r;
  document::for_each_markup_item(body, [&](const document::markup_item& item) {
    if (item.kind == document::item_kind::label_marker && !r.marker) r.marker = item.value;
    if (item.columns() > 0) {
      std::uint8_t b = item.kind == document::item_kind::character ? item.value : '~';
      cp437::append_utf8(r.shown, b == 0xFF ? U' ' : cp437::glyph(b));
    }
  });
  std::size_t from = r.shown.find_first_not_of(' ');
  std::size_t to = r.shown.find_last_not_of(' ');
  r.shown = from == std::string::npos ? "" : r.shown.substr(from, to - from + 1);
  return r;
}

}  // namespace

std::string key_of_label(std::uint8_t label) {
  return label == '0' ? "F10" : "F" + std::string(1, char(label));
}

std::string format_page_map(const std::vector<page_entry>& pages) {
  std::string out;
  for (const page_entry& page : pages) {
    char row[16];
    std::snprintf(row, sizeof row, "  Row %4d  ", page.row);
    std::string key = key_of_label(page.label);
    key.resize(3, ' ');
    out += row + key + "  " + page.heading + "\n";
  }
  return out;
}

std::vector<page_entry> page_map_of(std::span<const std::uint8_t> text) {
  std::vector<line_reading> lines;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = from;
    while (end < text.size() &&
           !(text[end] == 0x0D && end + 1 < text.size() && text[end + 1] == 0x0A))
      ++end;
    lines.push_back(read_line(text.subspan(from, end - from)));
    from = end + 2;
  }
  std::vector<page_entry> pages;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto& m = lines[i].marker;
    if (!m || *m < '0' || *m > '9' || !lines[i].shown.empty() || lines[i + 1].shown.empty())
      continue;
    pages.push_back({int(i) + 1, *m, lines[i + 1].shown});
  }
  return pages;
}

}  // namespace document
