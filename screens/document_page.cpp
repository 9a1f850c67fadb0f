// The whole-document web page.
#include "screens/document_page.h"

#include <cctype>

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "screens/html_screen.h"

namespace screens {
namespace {

// Longer names first, so F10 is not read as F1.
struct key_name {
  const char* text;
  int key;  // index in page_keys
};
constexpr key_name link_names[] = {{"PgDn", 0}, {"PgUp", 1}, {"Home", 2}, {"End", 3}, {"F10", 13},
                                   {"F1", 4},   {"F2", 5},   {"F3", 6},   {"F4", 7},  {"F5", 8},
                                   {"F6", 9},   {"F7", 10},  {"F8", 11},  {"F9", 12}};

bool word_character(std::uint8_t c) { return c < 0x80 && std::isalnum(c); }

// The key names standing alone on one row of a screen, each linked to where its key leads.
std::vector<html_link> key_links(const document_screen& s, int row) {
  std::vector<html_link> links;
  for (int column = 0; column < columns; ++column) {
    if (column > 0 && word_character(s.screen.character(row, column - 1))) continue;
    for (const key_name& name : link_names) {
      int length = int(std::char_traits<char>::length(name.text));
      if (column + length > columns) continue;
      bool same = true;
      for (int i = 0; i < length && same; ++i)
        same = s.screen.character(row, column + i) == std::uint8_t(name.text[i]);
      if (!same) continue;
      if (column + length < columns && word_character(s.screen.character(row, column + length)))
        continue;
      links.push_back({column, length, "#s" + std::to_string(s.next[name.key])});
      column += length - 1;
      break;
    }
  }
  return links;
}

std::string js_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else if (c == '<')
      out += "\\u003c";  // no "</script>" can end the script early
    else if (c == '\n')
      out += "\\n";
    else
      out.push_back(c);
  }
  return out + "\"";
}

constexpr const char* script = R"(
(function () {
  var keys = {PageDown: 0, PageUp: 1, Home: 2, End: 3, F1: 4, F2: 5, F3: 6, F4: 7, F5: 8,
              F6: 9, F7: 10, F8: 11, F9: 12, F10: 13};
  var screens = document.querySelectorAll("pre.screen");
  var note = document.getElementById("note");
  var current = -1, quit = false;
  function show(n) {
    if (current >= 0) screens[current].classList.remove("shown");
    current = n;
    screens[n].classList.add("shown");
  }
  function go(n) {
    show(n);
    history.replaceState(null, "", "#s" + n);
  }
  function from_hash() {
    var m = /^#s(\d+)$/.exec(location.hash);
    return m && +m[1] < screens.length ? +m[1] : 0;
  }
  document.documentElement.classList.add("scripted");
  show(from_hash());
  addEventListener("hashchange", function () {
    if (!quit) { note.textContent = ""; show(from_hash()); }
  });
  addEventListener("keydown", function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey || quit) return;
    var k = keys[e.key];
    if (k !== undefined) {
      e.preventDefault();
      note.textContent = "";
      go(next[current][k]);
    } else if (e.key === "Escape") {
      e.preventDefault();
      quit = true;
      note.textContent = "You have quit " + program + ". Reload the page to read it again.";
    } else if (e.key === "f" || e.key === "F") {
      note.textContent = "Finding (F) needs the program: run " + program + " under DOS, or with foliant run.";
    } else if (e.key === "t" || e.key === "T") {
      note.textContent = "Writing the text out (T) needs the program: run " + program + " under DOS, or with foliant run.";
    }
  });
})();
)";

// Row 0 as the reader sees it, trimmed of the blanks around the title.
std::string title_row(const text_screen& screen) {
  std::string text;
  for (int column = 0; column < columns; ++column)
    cp437::append_utf8(text, cp437::glyph(screen.character(0, column)));
  auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

}  // namespace

std::string document_page(const std::vector<document_screen>& screens,
                          const std::string& program_name) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" +
                     html_escape(screens.empty() ? "" : title_row(screens.front().screen)) +
                     "</title>\n<style>\n" + html_screen_style() +
                     "body{background:#202020;color:#aaaaaa;margin:16px;font-family:sans-serif}\n"
                     "html.scripted pre.screen{display:none}\n"
                     "html.scripted pre.screen.shown{display:inline-block}\n"
                     "pre.screen{margin:0 0 16px 0}\n"
                     "#note{min-height:1.5em}\n"
                     "</style></head><body>\n<main>\n";
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const document_screen& s = screens[i];
    page += "<pre class=\"screen\" id=\"s" + std::to_string(i) + "\">";
    page += html_screen_rows(s.screen, {}, [&](int row) { return key_links(s, row); });
    page += "</pre>\n";
  }
  page += "</main>\n<p id=\"note\" role=\"status\"></p>\n";
  page +=
      "<p>The keys of the program: PgDn, PgUp, Home, End and F1 to F10; Esc quits.</p>\n"
      "<script>\nvar program = " +
      js_string(program_name) + ";\nvar next = [";
  for (std::size_t i = 0; i < screens.size(); ++i) {
    page += i ? ",\n[" : "\n[";
    for (std::size_t k = 0; k < page_keys.size(); ++k)
      page += (k ? "," : "") + std::to_string(screens[i].next[k]);
    page += "]";
  }
  page += "];\n";
  page += script;
  page += "</script>\n</body></html>\n";
  return page;
}

}  // namespace screens
