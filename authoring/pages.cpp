#include "authoring/pages.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "authoring/utf8.h"
#include "authoring/wrapping.h"

namespace authoring {
namespace {

std::string key_text(char label) { return label == '0' ? "F10" : std::string("F") + label; }

// The place a key reaches from item `from`: the next place with that label after it, wrapping
// round; -1 when there is none.
int reached(const std::vector<layout_item>& items, int from, char label) {
  int n = int(items.size());
  for (int step = 1; step <= n; ++step) {
    int i = (from + step) % n;
    if (items[i].is_place() && items[i].label == label) return i;
  }
  return -1;
}

// How many presses of its key take the reader from item `from` to place `to`: each press goes on
// to the next place with that label. 0 when the key never gets there.
int presses_to_reach(const std::vector<layout_item>& items, int from, int to) {
  if (!items[to].label) return 0;
  int at = from;
  for (int presses = 1; presses <= int(items.size()); ++presses) {
    at = reached(items, at, *items[to].label);
    if (at < 0) return 0;
    if (at == to) return presses;
  }
  return 0;
}

}  // namespace

void assign_labels(std::vector<layout_item>& items, const settings& s) {
  std::vector<layout_item> out;
  out.reserve(items.size());
  std::optional<std::size_t> part;  // in out
  int count = 0, continued = 1;
  for (layout_item& item : items) {
    if (item.kind == item_kind::page && item.level == 1) {
      if (!item.labelled_by_author) item.label = '0';
      part = out.size();
      count = 0;
      continued = 1;
    } else if (item.kind == item_kind::page && !item.labelled_by_author && part) {
      if (++count > 9) {
        const layout_item& first = out[*part];
        layout_item more;
        more.kind = item_kind::page;
        more.level = 1;
        more.label = first.label;
        more.title = first.title + " (" + std::to_string(++continued) + ")";
        more.line = item.line;
        more.column = item.column;
        int longest = 0;
        for (auto& line : wrap(cells_of(more.title, s.colours.part), s.width, false)) {
          longest = std::max(longest, int(line.size()));
          more.lines.push_back(text_line(s.margin, std::move(line), more.lines.empty()));
        }
        std::uint8_t underline = s.colours.underline.value_or(s.colours.part);
        more.lines.push_back(
            text_line(s.margin, std::vector<cell>(longest, cell{s.part_rule, underline}), false));
        part = out.size();
        out.push_back(std::move(more));
        layout_item menu;
        menu.kind = item_kind::menu;
        out.push_back(std::move(menu));
        count = 1;
      }
      item.label = char('0' + count);
    }
    out.push_back(std::move(item));
  }
  items = std::move(out);
}

void fill_menus(std::vector<layout_item>& items, const settings& s) {
  int part = -1;
  for (int i = 0; i < int(items.size()); ++i) {
    if (items[i].kind == item_kind::page && items[i].level == 1) part = i;
    if (items[i].kind != item_kind::menu || part < 0) continue;
    struct entry {
      char label;
      int presses;
      std::string title;
    };
    std::vector<entry> entries;
    auto add = [&](int j) {
      if (int presses = presses_to_reach(items, part, j))
        entries.push_back({*items[j].label, presses, items[j].title});
    };
    int end = part + 1;
    while (end < int(items.size()) &&
           !(items[end].kind == item_kind::page && items[end].level == 1))
      ++end;
    if (!items[part].label) {
      // A part without a key of its own is a contents page: its menu lists every part.
      for (int step = 1; step < int(items.size()); ++step) {
        int j = (part + step) % int(items.size());
        if (items[j].kind == item_kind::page && items[j].level == 1) add(j);
      }
    } else {
      for (int j = part + 1; j < end; ++j)
        if (items[j].is_place()) add(j);
      for (int step = 1; step < int(items.size()); ++step) {
        int j = (part + step) % int(items.size());
        const layout_item& next = items[j];
        if (next.kind != item_kind::page || next.level != 1 || j == part) continue;
        if (!next.label) continue;
        if (reached(items, part, *next.label) == j) add(j);
        break;
      }
    }
    items[i].lines.clear();
    for (const entry& e : entries) {
      std::string key = key_text(e.label);
      for (int n = 1; n < e.presses; ++n) key += " " + key_text(e.label);
      if (key.size() < 3) key.resize(3, ' ');
      std::vector<cell> cells = cells_of(key, s.colours.menu_key);
      cells.push_back({U' ', s.colours.menu_key});
      cells.push_back({U' ', s.colours.menu_key});
      // A long title wraps under itself, so the menu stays within the width.
      constexpr int key_columns = 5;
      bool first = true;
      for (auto& line : wrap(cells_of(e.title, s.colours.menu_entry),
                             std::max(1, s.width - 2 - key_columns), false)) {
        if (first) line.insert(line.begin(), cells.begin(), cells.end());
        items[i].lines.push_back(
            text_line(s.margin + 2 + (first ? 0 : key_columns), std::move(line), first));
        first = false;
      }
    }
  }
}

namespace {

struct paginator {
  std::vector<layout_item>& items;  // their lines are moved out as they are placed
  const settings& s;
  std::vector<styled_line> out;
  int page_top = 0;
  bool last_page = false;
  bool page_has_text = false;  // anything under the page's opening lines
  bool page_has_body = false;  // a block under the page's heading
  bool restate = false;        // the next line opens a page that text flowed on to

  int room_end() const { return page_top + (last_page ? window_lines : page_lines - 1); }
  int here() const { return int(out.size()); }

  void pad_to(int line) {
    while (here() < line) out.push_back(styled_line::blank());
  }

  // The lines still to come from item i on (line `from` of it), with their separators.
  int lines_to_come(std::size_t i, std::size_t from) const {
    int n = int(items[i].lines.size() - from);
    for (std::size_t j = i + 1; j < items.size(); ++j)
      n += int(items[j].lines.size()) + (items[j].separated && !items[j].lines.empty() ? 1 : 0);
    return n;
  }

  bool heading_follows(std::size_t i) const {
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (items[j].kind == item_kind::page) return true;
    return false;
  }

  // Closes the page at its foot; `foot` is the footer or, for a page whose successor wants it,
  // that page's marker line.
  void close_page(const styled_line* foot) {
    pad_to(page_top + page_lines - 1);
    if (foot) {
      out.push_back(*foot);
    } else if (s.footer) {
      styled_line footer;
      footer.kind = line_kind::footer;
      out.push_back(footer);
    } else {
      out.push_back(styled_line::blank());
    }
    page_top += page_lines;
  }

  void decide_last_page(std::size_t i, std::size_t from) {
    last_page = !heading_follows(i) && here() - page_top + lines_to_come(i, from) <= window_lines;
  }

  void flow_on(std::size_t i, std::size_t from) {
    close_page(nullptr);
    out.push_back(styled_line::blank());  // the opening row, blank as a marker line shows
    page_has_text = false;
    page_has_body = false;
    restate = true;
    decide_last_page(i, from);
  }

  // A reader may arrive at the top of any page: its first line states its colours afresh.
  void push(styled_line line) {
    out.push_back(std::move(line));
    if (restate && out.back().kind == line_kind::text && !out.back().cells.empty()) {
      out.back().block_start = true;
      restate = false;
    }
  }

  // Line n of the item begins a run of lines that does not fit in what is left of the page but
  // would fit on a page of its own; a page that holds only its heading keeps it all the same.
  bool better_on_next_page(const layout_item& item, std::size_t n, int room) const {
    if (!page_has_body) return false;
    constexpr int fresh = page_lines - 2;  // between the opening row and the foot
    for (auto [from, to] : item.whole)
      if (from == int(n) && to - from <= fresh - (n > 0 ? item.repeat : 0) &&
          here() + (to - from) > room)
        return true;
    return false;
  }

  void open_page(std::size_t i) {
    layout_item& page = items[i];
    styled_line marker;
    marker.kind = line_kind::marker;
    marker.label = page.label;
    if (!out.empty()) {
      if (page.marker_above)
        close_page(&marker);
      else
        close_page(nullptr);
    }
    if (out.empty() || !page.marker_above) out.push_back(marker);
    for (styled_line& line : page.lines) out.push_back(std::move(line));
    page_has_text = false;
    page_has_body = false;
    restate = false;
    decide_last_page(i, page.lines.size());
  }

  void place(std::size_t i) {
    layout_item& item = items[i];
    if (item.lines.empty()) return;
    if (item.separated && page_has_text) {
      if (here() + 1 >= room_end())
        flow_on(i, 0);
      else
        out.push_back(styled_line::blank());
    }
    if (item.keep > 0 && here() + item.keep + 1 > room_end() && page_has_text) flow_on(i, 0);
    // A heading in the flow goes with a block after it that starts a new page rather than be cut.
    if (item.keep > 0 && page_has_body && i + 1 < items.size()) {
      const layout_item& next = items[i + 1];
      int gap = next.separated ? 1 : 0;
      for (auto [from, to] : next.whole)
        if (from == 0 && item.keep + gap + to <= page_lines - 2 &&
            here() + item.keep + gap + to > room_end()) {
          flow_on(i, 0);
          break;
        }
    }
    for (std::size_t n = 0; n < item.lines.size(); ++n) {
      // A table cut across pages is closed by its bottom border on the page it leaves.
      bool rest_fits = here() + int(item.lines.size() - n) <= room_end();
      bool closed = item.repeat > 0 && n >= std::size_t(item.repeat) && n + 1 < item.lines.size() &&
                    !rest_fits;
      int room = room_end() - (closed ? 1 : 0);
      if (here() >= room || better_on_next_page(item, n, room)) {
        if (closed) push(item.lines.back());
        flow_on(i, n);
        // A table cut across pages shows its header again.
        if (n >= std::size_t(item.repeat))
          for (int h = 0; h < item.repeat; ++h) push(item.lines[std::size_t(h)]);
      }
      // A table's header and its last line may be placed twice; any other line is placed once.
      if (item.repeat > 0)
        push(item.lines[n]);
      else
        push(std::move(item.lines[n]));
      page_has_body = true;
    }
    page_has_text = true;
  }

  std::vector<styled_line> run() {
    bool paged = std::any_of(items.begin(), items.end(),
                             [](const layout_item& i) { return i.kind == item_kind::page; });
    if (!paged) {
      for (layout_item& item : items) {
        if (item.lines.empty()) continue;
        if (item.separated && !out.empty()) out.push_back(styled_line::blank());
        out.insert(out.end(), std::make_move_iterator(item.lines.begin()),
                   std::make_move_iterator(item.lines.end()));
      }
      return std::move(out);
    }
    page_has_text = false;
    decide_last_page(0, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].kind == item_kind::page) {
        open_page(i);
        page_has_text = !items[i].compact;
      } else {
        place(i);
      }
    }
    int short_by = page_top + window_lines - here();
    if (short_by > 0) {
      if (s.last_page_at_bottom)
        out.insert(out.begin() + page_top, short_by, styled_line::blank());
      else
        pad_to(page_top + window_lines);
    }
    return std::move(out);
  }
};

// The title of the place a key reaches from line `top`, as far as its first colon.
std::string short_name_reached(const std::vector<styled_line>& lines,
                               const std::vector<std::string>& titles, int top, char label) {
  int n = int(lines.size());
  for (int step = 1; step <= n; ++step) {
    int i = (top + step) % n;
    if (lines[i].kind == line_kind::marker && lines[i].label == label) {
      std::string title = titles[i];
      std::size_t colon = title.find(':');
      return colon == std::string::npos ? title : title.substr(0, colon);
    }
  }
  return "";
}

}  // namespace

std::vector<styled_line> paginate(std::vector<layout_item> items, const settings& s) {
  paginator p{items, s, {}};
  std::vector<styled_line> lines = p.run();
  if (!s.footer) return lines;
  // Each marker line's title is the text of the line below it.
  std::vector<std::string> titles(lines.size());
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].kind != line_kind::marker) continue;
    for (const cell& c : lines[i + 1].cells) append_utf8(titles[i], c.ch);
  }
  for (int i = 0; i < int(lines.size()); ++i) {
    if (lines[i].kind != line_kind::footer) continue;
    int top = i - (page_lines - 1);
    std::string text = *s.footer;
    for (int key = 10; key >= 1; --key) {
      std::string placeholder = "{F" + std::to_string(key) + "}";
      char label = key == 10 ? '0' : char('0' + key);
      for (std::size_t at; (at = text.find(placeholder)) != std::string::npos;)
        text.replace(at, placeholder.size(), short_name_reached(lines, titles, top, label));
    }
    lines[i].indent = s.margin;
    lines[i].cells = cells_of(text, s.colours.footer);
    lines[i] = text_line(s.margin, lines[i].cells, true);
    lines[i].kind = line_kind::footer;
  }
  return lines;
}

std::vector<styled_line> laid_out(std::vector<layout_item> items, const settings& s) {
  assign_labels(items, s);
  fill_menus(items, s);
  return paginate(std::move(items), s);
}

}  // namespace authoring
