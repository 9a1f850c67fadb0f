// HTML of a screen.
#include "screens/html_screen.h"

#include <array>
#include <cstdio>

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "platform/pc/text_attribute.h"

namespace screens {
namespace {

std::string css_colour(int colour) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%06x", unsigned(pc::text_palette[colour]));
  return hex;
}

std::string span_open(std::uint8_t attribute, const picture_options& options, bool cursor) {
  pc::cell_colours c = pc::colours_of(attribute, options.no_blink);
  std::string out = "<span class=\"f" + std::to_string(c.foreground) + " b" +
                    std::to_string(c.background) + (c.blink ? " k" : "") +
                    (cursor ? " cursor" : "") + "\">";
  return out;
}

}  // namespace

std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out.push_back(c);
  }
  return out;
}

std::string html_screen_style() {
  std::string css;
  for (int i = 0; i < 16; ++i) {
    css += ".f" + std::to_string(i) + "{color:" + css_colour(i) + "}";
    css += ".b" + std::to_string(i) + "{background:" + css_colour(i) + "}";
  }
  css +=
      "\n"
      // The VGA blinks at about 1.9 Hz, showing the foreground half the time.
      "@keyframes blink{50%{color:transparent}}\n"
      ".k{animation:blink 534ms step-end infinite}\n"
      ".cursor{text-decoration:underline}\n"
      // Rows as high as the font's glyphs reach, and each run's background exactly its row, so
      // that no row paints over the letters below the line of the row above.
      "pre.screen{font-family:'DejaVu Sans Mono','Liberation Mono',monospace;font-size:16px;"
      "line-height:1.2;background:#000000;color:#aaaaaa;display:inline-block;margin:0;"
      "padding:0}\n"
      "pre.screen span{display:inline-block;height:1.2em;vertical-align:top}\n"
      "pre.screen a{color:inherit;text-decoration:none}\n"
      "pre.screen a:hover span{text-decoration:underline}\n";
  return css;
}

std::string html_screen_rows(const text_screen& screen, const picture_options& options,
                             const html_links& links) {
  // Each byte's glyph as it stands in the page, and each attribute's span opening, made once.
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    for (int b = 0; b < 256; ++b) {
      std::string glyph;
      cp437::append_utf8(glyph, cp437::glyph(std::uint8_t(b)));
      table[std::size_t(b)] = html_escape(glyph);
    }
    return table;
  }();
  using openings = std::array<std::string, 256>;
  static const std::array<openings, 2> spans = [] {
    std::array<openings, 2> table;
    for (int no_blink = 0; no_blink < 2; ++no_blink)
      for (int a = 0; a < 256; ++a)
        table[std::size_t(no_blink)][std::size_t(a)] =
            span_open(std::uint8_t(a), {.no_blink = no_blink != 0}, false);
    return table;
  }();
  const openings& span = spans[options.no_blink ? 1 : 0];
  std::string out;
  out.reserve(std::size_t(rows) * columns * 4);
  for (int row = 0; row < rows; ++row) {
    std::vector<html_link> row_links;
    if (links) row_links = links(row);
    // The link that holds each cell, or -1.
    std::array<int, columns> link_at;
    link_at.fill(-1);
    for (std::size_t i = 0; i < row_links.size(); ++i)
      for (int c = row_links[i].column;
           c < row_links[i].column + row_links[i].length && c < columns; ++c)
        if (c >= 0) link_at[std::size_t(c)] = int(i);
    int open_attribute = -1, open_link = -1;
    bool open_cursor = false;
    for (int column = 0; column < columns; ++column) {
      std::uint8_t attribute = screen.attribute(row, column);
      bool cursor = options.cursor && row == screen.cursor_row && column == screen.cursor_column;
      int link = link_at[std::size_t(column)];
      if (attribute != open_attribute || link != open_link || cursor != open_cursor) {
        if (open_attribute >= 0) out += "</span>";
        if (link != open_link) {
          if (open_link >= 0) out += "</a>";
          if (link >= 0)
            out += "<a href=\"" + html_escape(row_links[std::size_t(link)].href) + "\">";
        }
        out += cursor ? span_open(attribute, options, true) : span[attribute];
        open_attribute = attribute;
        open_link = link;
        open_cursor = cursor;
      }
      out += glyphs[screen.character(row, column)];
    }
    out += "</span>";
    if (open_link >= 0) out += "</a>";
    out += "\n";
  }
  return out;
}

std::string html_picture(const text_screen& screen, const picture_options& options) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>PC "
         "screen</title>\n<style>\n" +
         html_screen_style() + "body{background:#202020;margin:16px}\n</style></head><body>\n" +
         "<pre class=\"screen\">" + html_screen_rows(screen, options) + "</pre>\n</body></html>\n";
}

}  // namespace screens
