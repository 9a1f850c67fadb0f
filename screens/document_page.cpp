// The whole-document web page.
#include "screens/document_page.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <nlohmann/json.hpp>

#include "screens/html_screen.h"

namespace screens {
namespace {

// The page keys' names, longer first, so that F10 is not read as F1.
struct key_name {
  const char* text;
  std::size_t length;
  int key;  // index in page_keys
};

std::vector<key_name> link_names() {
  std::vector<key_name> names;
  for (std::size_t k = 0; k < page_keys.size(); ++k)
    names.push_back({page_keys[k].name, std::strlen(page_keys[k].name), int(k)});
  std::stable_sort(names.begin(), names.end(),
                   [](const key_name& a, const key_name& b) { return a.length > b.length; });
  return names;
}

bool word_character(std::uint8_t c) { return c < 0x80 && std::isalnum(c); }

// The key names standing alone on one row of a screen, each linked to where its key leads.
std::vector<html_link> key_links(const document_screen& s, int row) {
  static const std::vector<key_name> names = link_names();
  std::vector<html_link> links;
  for (int column = 0; column < columns; ++column) {
    if (column > 0 && word_character(s.screen.character(row, column - 1))) continue;
    for (const key_name& name : names) {
      int length = int(name.length);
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

// JSON for inside a <script>: no "<" that could end it early ("</script>") and no U+2028 or U+2029.
std::string script_json(const nlohmann::json& value) {
  std::string text = value.dump(-1, ' ', true);
  std::string out;
  for (char c : text) out += c == '<' ? std::string("\\u003c") : std::string(1, c);
  return out;
}

// The browser keys of the page keys, as {key value: index in page_keys}.
nlohmann::json browser_keys() {
  nlohmann::json keys = nlohmann::json::object();
  for (std::size_t k = 0; k < page_keys.size(); ++k)
    for (const char* b : page_keys[k].browser)
      if (*b) keys[b] = k;
  return keys;
}

constexpr const char* script = R"(
(function () {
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
    // Shift makes F1 to F10 other keys, which the program reads and passes over.
    if (e.shiftKey && /^F\d+$/.test(e.key)) { e.preventDefault(); return; }
    var k = keys.hasOwnProperty(e.key) ? keys[e.key] : undefined;
    if (k !== undefined) {
      e.preventDefault();
      note.textContent = "";
      go(next[current][k]);
    } else if (e.key === "Escape") {
      e.preventDefault();
      quit = true;
      note.textContent = notes.quit;
    } else if (e.key === "f" || e.key === "F") {
      note.textContent = notes.find;
    } else if (e.key === "t" || e.key === "T") {
      note.textContent = notes.write;
    }
  });
})();
)";

}  // namespace

std::string document_page(const std::vector<document_screen>& screens, const std::string& title,
                          const std::string& program_name) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      html_escape(title) + "</title>\n<style>\n" + html_screen_style() +
      "body{background:#202020;color:#aaaaaa;margin:8px;font-family:sans-serif}\n"
      // 80 columns of a monospace font are about 48.2 em wide, 25 rows 30 em high: the screen
      // fills the window's width, as far as its height leaves room for the lines below it.
      "pre.screen{font-size:min(calc((100vw - 16px) / 48.5),calc((100vh - 96px) / 30.5))}\n"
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
  page += "<p>The keys of the program: " + html_escape(page_keys_help()) + "; Esc quits.</p>\n";
  nlohmann::json next = nlohmann::json::array();
  for (const document_screen& s : screens) next.push_back(s.next);
  nlohmann::json notes = {
      {"quit", "You have quit " + program_name + ". Reload the page to read it again."},
      {"find",
       "Finding (F) needs the program: run " + program_name + " under DOS, or with foliant run."},
      {"write", "Writing the text out (T) needs the program: run " + program_name +
                    " under DOS, or with foliant run."}};
  page += "<script>\nvar keys = " + script_json(browser_keys()) +
          ";\nvar notes = " + script_json(notes) + ";\nvar next = " + script_json(next) + ";\n";
  page += script;
  page += "</script>\n</body></html>\n";
  return page;
}

}  // namespace screens
