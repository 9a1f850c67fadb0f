// The whole-document web page.
#include "screens/document_page.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "screens/html_screen.h"
#include "screens/merged_volumes.h"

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

bool word_character(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct volume_link {
  std::string name;  // a DOS file name, in ASCII as on the screens
  int screen;        // the volume's first
};

// The key names standing alone on one row of a screen, each linked to where its key leads.
// A screen made by the script links "#kK" for page key K, which the script turns into the screen
// that key leads to, so that its rows are the same as those of other screens.
// Volume names standing alone link to the volume's first screen.
std::vector<html_link> key_links(const document_screen& s, int row, bool made_by_script,
                                 const std::vector<volume_link>& volume_links) {
  static const std::vector<key_name> names = link_names();
  static const std::array<bool, 256> starts = [] {
    std::array<bool, 256> first{};
    for (const key_name& name : names) first[std::uint8_t(name.text[0])] = true;
    return first;
  }();
  std::vector<html_link> links;
  auto stands_at = [&](const std::string& text, int column) {
    int length = int(text.size());
    if (column + length > columns) return false;
    for (int i = 0; i < length; ++i)
      if (s.screen.character(row, column + i) != std::uint8_t(text[std::size_t(i)])) return false;
    return column + length == columns || !word_character(s.screen.character(row, column + length));
  };
  for (int column = 0; column < columns; ++column) {
    if (column > 0 && word_character(s.screen.character(row, column - 1))) continue;
    auto volume = std::find_if(volume_links.begin(), volume_links.end(),
                               [&](const volume_link& v) { return stands_at(v.name, column); });
    if (volume != volume_links.end()) {
      links.push_back({column, int(volume->name.size()), "#s" + std::to_string(volume->screen)});
      column += int(volume->name.size()) - 1;
      continue;
    }
    if (!starts[s.screen.character(row, column)]) continue;
    for (const key_name& name : names) {
      int length = int(name.length);
      if (!stands_at(name.text, column)) continue;
      links.push_back({column, length,
                       made_by_script ? "#k" + std::to_string(name.key)
                                      : "#s" + std::to_string(s.next[std::size_t(name.key)])});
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

constexpr const char* script = R"js(
(function () {
  var main = document.querySelector("main");
  var note = document.getElementById("note");
  var current = -1, quit = false;
  // The screens only a search reaches are made when first shown, from the rows they share.
  function screen(n) {
    var pre = document.getElementById("s" + n);
    if (pre) return pre;
    pre = document.createElement("pre");
    pre.className = "screen search";
    pre.id = "s" + n;
    pre.innerHTML = search_screens.rows[n - search_screens.first].map(function (r) {
      return search_screens.row_html[r] + "\n";
    }).join("").replace(/href="#k(\d+)"/g, function (link, k) {
      return 'href="#s' + next[n][+k] + '"';
    });
    main.appendChild(pre);
    return pre;
  }
  function show(n) {
    if (current >= 0) screen(current).classList.remove("shown");
    current = n;
    screen(n).classList.add("shown");
  }
  function go(n) {
    show(n);
    history.replaceState(null, "", "#s" + n);
  }
  function from_hash() {
    var m = /^#s(\d+)$/.exec(location.hash);
    return m && +m[1] < next.length ? +m[1] : 0;
  }
  // F: the entry as code page 437 bytes (none for a character the PC cannot type), upper-cased
  // a to z only, found from the byte after the column offset of the top line on, through the last
  // line, then from line 0 round to the top line; the text is folded the same way.
  function fold(text) {
    return text.replace(/[a-z]/g, function (c) { return String.fromCharCode(c.charCodeAt(0) - 32); });
  }
  var folded = lines.map(fold);
  function entry_bytes(text) {
    var out = "";
    for (var ch of text) {
      var c = ch.codePointAt(0), b = c < 0x20 || c === 0x7f ? c : glyphs.indexOf(ch);
      if (b < 0) return null;
      out += String.fromCharCode(b);
    }
    return out;
  }
  function find_line(entry, top, column) {
    var last = folded.length - 1, line;
    if (top <= last && folded[top].indexOf(entry, column + 1) >= 0) return top;
    for (line = top + 1; line <= last; ++line) if (folded[line].indexOf(entry) >= 0) return line;
    for (line = 0; line <= Math.min(top, last); ++line) if (folded[line].indexOf(entry) >= 0) return line;
    return -1;
  }
  function find(text) {
    var entry = entry_bytes(text);
    if (entry === null) { note.textContent = notes.untypable; return; }
    var view = views[current], line = entry.length < 2 ? -1 : find_line(fold(entry), view[0], view[1]);
    note.textContent = "";
    go(line < 0 ? nothing[current] : found[view[2]][line]);
  }
  var form = document.getElementById("find"), box = document.getElementById("find-text");
  var searchable = Object.keys(found).length > 0;
  form.hidden = !searchable;
  form.addEventListener("submit", function (e) {
    e.preventDefault();
    if (quit) return;
    box.blur();
    find(box.value);
  });
  box.addEventListener("keydown", function (e) {
    if (e.key === "Escape") { e.preventDefault(); box.blur(); }
  });

  document.documentElement.classList.add("scripted");
  show(from_hash());
  addEventListener("hashchange", function () {
    if (!quit) { note.textContent = ""; show(from_hash()); }
  });
  addEventListener("keydown", function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey || quit || e.target === box) return;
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
    } else if ((e.key === "f" || e.key === "F") && searchable) {
      e.preventDefault();
      box.focus();
      box.select();
    } else if (e.key === "f" || e.key === "F") {
      note.textContent = notes.find;
    } else if (e.key === "t" || e.key === "T") {
      note.textContent = notes.write;
    }
  });
})();
)js";

// Volumes: n and p, and the bar marking the volume shown. The screen shown is the one the page's
// address names, as the script above keeps it.
constexpr const char* volume_script = R"js(
(function () {
  var bar = document.querySelectorAll("#volumes a"), box = document.getElementById("find-text");
  function volume() {
    var m = /^#s(\d+)$/.exec(location.hash);
    return m && +m[1] < volume_of.length ? volume_of[+m[1]] : 0;
  }
  function mark() {
    var v = volume();
    bar.forEach(function (a, i) {
      if (i === v) a.setAttribute("aria-current", "page");
      else a.removeAttribute("aria-current");
    });
  }
  function quit() { return document.getElementById("note").textContent === notes.quit; }
  addEventListener("keydown", function (e) {
    if (!e.ctrlKey && !e.altKey && !e.metaKey && e.target !== box && !quit() &&
        (e.key === "n" || e.key === "p")) {
      e.preventDefault();
      var v = volume() + (e.key === "n" ? 1 : -1);
      if (v >= 0 && v < volume_firsts.length) location.hash = "#s" + volume_firsts[v];
    }
    mark();
  });
  addEventListener("hashchange", mark);
  document.getElementById("find").addEventListener("submit", mark);
  mark();
})();
)js";

// The text's lines without their CR LF, each byte as the character of its value, for the script.
nlohmann::json text_lines(std::span<const std::uint8_t> text) {
  nlohmann::json lines = nlohmann::json::array();
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    cp437::append_utf8(line, char32_t(text[i]));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string glyph_table() {
  std::string glyphs;
  for (int b = 0; b < 256; ++b) cp437::append_utf8(glyphs, cp437::to_unicode(std::uint8_t(b)));
  return glyphs;
}

// Row 0 as the reader sees it, trimmed of the blanks around the title.
std::string title_row(const text_screen& screen) {
  std::string text;
  for (int column = 0; column < columns; ++column)
    cp437::append_utf8(text, cp437::glyph(screen.character(0, column)));
  auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// What a page of several volumes adds to that of one: the volume bar above the screens, their
// names linked on the screens, the keys n and p, and the help line naming them.
struct volume_parts {
  std::vector<volume_link> links;
  std::vector<int> volume_of;  // of each screen
};

std::string page_of(const document_screens& collected, const nlohmann::json& lines,
                    const std::string& program_name, const volume_parts* volumes) {
  const std::vector<document_screen>& screens = collected.screens;
  static const std::vector<volume_link> no_volumes;
  const std::vector<volume_link>& volume_links = volumes ? volumes->links : no_volumes;
  std::string title = screens.empty() ? "" : title_row(screens.front().screen);
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      html_escape(title) + "</title>\n<style>\n" + html_screen_style() +
      "body{background:#202020;color:#aaaaaa;margin:8px;font-family:sans-serif}\n"
      // 80 columns of a monospace font are about 48.2 em wide, 25 rows 30 em high: the screen
      // fills the window's width, as far as its height leaves room for the lines below it.
      "pre.screen{font-size:min(calc((100vw - 16px) / 48.5),calc((100vh - 128px) / 30.5))}\n"
      "html.scripted pre.screen{display:none}\n"
      "html.scripted pre.screen.shown{display:inline-block}\n"
      "pre.screen{margin:0 0 16px 0}\n"
      "#note{min-height:1.5em}\n"
      "#find-text{width:min(32em,60vw)}\n" +
      std::string(volumes ? "#volumes a{margin-right:1em}\n"
                            "#volumes a[aria-current]{color:#ffffff;font-weight:bold}\n"
                          : "") +
      "</style></head><body>\n";
  if (volumes) {
    page += "<nav id=\"volumes\">Volumes:";
    for (const volume_link& v : volume_links)
      page += " <a href=\"#s" + std::to_string(v.screen) + "\">" + html_escape(v.name) + "</a>";
    page += "</nav>\n";
  }
  page += "<main>\n";
  // The screens a search reaches come after the others, as rows shared between them.
  std::size_t first_search = screens.size();
  nlohmann::json search_rows = nlohmann::json::array(), row_html = nlohmann::json::array();
  std::unordered_map<std::string_view, std::size_t> row_numbers;  // views of screen_rows
  // The rows of every screen, made on the processor's cores.
  std::vector<std::string> screen_rows(screens.size());
  {
    std::atomic<std::size_t> next_screen{0};
    auto work = [&] {
      for (std::size_t i; (i = next_screen++) < screens.size();) {
        const document_screen& s = screens[i];
        screen_rows[i] = html_screen_rows(
            s.screen, {}, [&](int row) { return key_links(s, row, s.by_search, volume_links); });
      }
    };
    std::vector<std::thread> threads;
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 1; t < std::min<std::size_t>(workers, screens.size() / 64 + 1); ++t)
      threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
  }
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const document_screen& s = screens[i];
    const std::string& rows = screen_rows[i];
    if (!s.by_search) {
      page += "<pre class=\"screen\" id=\"s" + std::to_string(i) + "\">" + rows + "</pre>\n";
      continue;
    }
    first_search = std::min(first_search, i);
    nlohmann::json numbers = nlohmann::json::array();
    for (std::size_t at = 0, end; (end = rows.find('\n', at)) != std::string::npos; at = end + 1) {
      auto [it, fresh] =
          row_numbers.emplace(std::string_view(rows).substr(at, end - at), row_numbers.size());
      if (fresh) row_html.push_back(std::string(it->first));
      numbers.push_back(it->second);
    }
    search_rows.push_back(std::move(numbers));
  }
  page +=
      "</main>\n<form id=\"find\" hidden><label for=\"find-text\">Find (F):</label> <input "
      "id=\"find-text\" maxlength=\"63\" autocomplete=\"off\" spellcheck=\"false\"> "
      "<button>Find</button></form>\n<p id=\"note\" role=\"status\"></p>\n";
  page +=
      "<p>The keys of the program: " + html_escape(page_keys_help()) +
      (collected.found.empty() ? "" : "; F finds text (the box above)") +
      (volumes ? "; n and p go to the next and the previous volume, as do the volume names" : "") +
      "; Esc quits.</p>\n";
  nlohmann::json next = nlohmann::json::array(), views = nlohmann::json::array(),
                 nothing = nlohmann::json::array(), found = nlohmann::json::object();
  for (const document_screen& s : screens) {
    next.push_back(s.next);
    views.push_back({s.top_line, s.column_offset, s.attribute});
    nothing.push_back(s.found_nothing);
  }
  for (const auto& [attribute, lines] : collected.found) found[std::to_string(attribute)] = lines;
  nlohmann::json notes = {
      {"quit", "You have quit " + program_name + ". Reload the page to read it again."},
      {"find",
       "Finding (F) needs the program: run " + program_name + " under DOS, or with foliant run."},
      {"untypable", "The PC's keyboard cannot type that: " + program_name +
                        " finds the characters of code page 437."},
      {"write", "Writing the text out (T) needs the program: run " + program_name +
                    " under DOS, or with foliant run."}};
  page += "<script>\nvar keys = " + script_json(browser_keys()) +
          ";\nvar notes = " + script_json(notes) + ";\nvar next = " + script_json(next) +
          ";\nvar views = " + script_json(views) + ";\nvar nothing = " + script_json(nothing) +
          ";\nvar found = " + script_json(found) + ";\nvar search_screens = " +
          script_json({{"first", first_search}, {"rows", search_rows}, {"row_html", row_html}}) +
          ";\nvar lines = " + script_json(lines) + ";\nvar glyphs = " + script_json(glyph_table()) +
          ";\n";
  page += script;
  if (volumes) {
    std::vector<int> firsts;
    for (const volume_link& v : volume_links) firsts.push_back(v.screen);
    page += "var volume_firsts = " + script_json(firsts) +
            ";\nvar volume_of = " + script_json(volumes->volume_of) + ";\n" + volume_script;
  }
  page += "</script>\n</body></html>\n";
  return page;
}

}  // namespace

std::string document_page(const document_screens& collected, std::span<const std::uint8_t> text,
                          const std::string& program_name) {
  return page_of(collected, text_lines(text), program_name, nullptr);
}

std::string document_page(std::span<const page_volume> volumes) {
  if (volumes.size() == 1)
    return document_page(*volumes[0].screens, volumes[0].text, volumes[0].program_name);
  std::vector<const document_screens*> collected;
  std::vector<int> line_counts;
  nlohmann::json lines = nlohmann::json::array();
  std::string names;
  for (const page_volume& v : volumes) {
    collected.push_back(v.screens);
    nlohmann::json own = text_lines(v.text);
    line_counts.push_back(int(own.size()));
    lines.insert(lines.end(), own.begin(), own.end());
    names += (names.empty() ? "" : ", ") + v.program_name;
  }
  merged_volumes merged = merge_volumes(collected, line_counts);
  volume_parts parts{.links = {}, .volume_of = std::move(merged.volume_of)};
  for (std::size_t v = 0; v < volumes.size(); ++v)
    parts.links.push_back({volumes[v].program_name, merged.first_screen[v]});
  return page_of(merged.screens, lines, names, &parts);
}

}  // namespace screens
