#include "authoring/volumes.h"

#include <algorithm>

#include "authoring/pages.h"
#include "authoring/utf8.h"
#include "authoring/wrapping.h"
#include "document/segment_limits.h"

namespace authoring {
namespace {

// Room kept in every volume for its first page, the list of volumes: 22 lines of at most 80
// characters with their colour codes, CR LF and line-table entries.
constexpr std::size_t volume_page_bytes = 22 * (80 + 12 + 2 + 2);

// The byte offset of a source line's start (lines count from 1).
std::size_t offset_of_line(std::string_view source, int line) {
  std::size_t at = 0;
  for (int n = 1; n < line && at < source.size(); ++n) {
    std::size_t end = source.find('\n', at);
    at = end == std::string_view::npos ? source.size() : end + 1;
  }
  return at;
}

std::string kilobytes(std::size_t bytes, bool round_up) {
  return std::to_string(round_up ? (bytes + 1023) / 1024 : bytes / 1024) + " KB";
}

bool is_heading(const layout_item& item, int level) {
  return item.kind == item_kind::page && item.level == level;
}

// Items [from, to) as a volume of their own: opening inside a part, the part's heading and a menu
// of the part's pages in this volume first.
std::vector<layout_item> volume_items(const std::vector<layout_item>& items, std::size_t from,
                                      std::size_t to) {
  std::vector<layout_item> out;
  if (from < items.size() && is_heading(items[from], 2))
    for (std::size_t i = from; i-- > 0;)
      if (is_heading(items[i], 1)) {
        out.push_back(items[i]);
        layout_item menu;
        menu.kind = item_kind::menu;
        out.push_back(menu);
        break;
      }
  out.insert(out.end(), items.begin() + std::ptrdiff_t(from), items.begin() + std::ptrdiff_t(to));
  return out;
}

// The places a volume may end: before a part or page heading, and at the end.
std::vector<std::size_t> cut_points(const std::vector<layout_item>& items) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < items.size(); ++i)
    if (is_heading(items[i], 1) || is_heading(items[i], 2)) cuts.push_back(i);
  cuts.push_back(items.size());
  return cuts;
}

// The farthest of cuts after `from` whose volume fits; nullopt when none does. Texts grow with
// the items they hold, so the search halves.
std::optional<std::size_t> farthest_fit(const std::vector<layout_item>& items,
                                        const text_writer& write,
                                        const std::vector<std::size_t>& cuts, std::size_t from,
                                        std::size_t reserve) {
  auto first = std::upper_bound(cuts.begin(), cuts.end(), from);
  std::ptrdiff_t low = -1, high = cuts.end() - first;  // fits(low) or low = -1; !fits(high)
  auto fits = [&](std::ptrdiff_t k) {
    return fits_one_program(write(volume_items(items, from, first[k]), false), reserve);
  };
  while (high - low > 1) {
    std::ptrdiff_t middle = low + (high - low) / 2;
    (fits(middle) ? low : high) = middle;
  }
  if (low < 0) return std::nullopt;
  return first[low];
}

// The heading of a page that goes on from where a page too large for a volume was cut: the same
// level and style, named "Title (n)".
layout_item continued_page(const layout_item& page, const std::string& title, const settings& s) {
  layout_item more;
  more.kind = item_kind::page;
  more.level = page.level;
  more.compact = page.compact;
  more.title = title;
  more.line = page.line;
  more.column = page.column;
  int indent = page.lines.empty() ? s.margin : page.lines.front().indent;
  std::uint8_t style = page.lines.empty() || page.lines.front().cells.empty()
                           ? s.colours.for_heading(page.level)
                           : page.lines.front().cells.front().attribute;
  int longest = 0;
  for (auto& line : wrap(cells_of(title, style), s.width - indent, false)) {
    longest = std::max(longest, int(line.size()));
    more.lines.push_back(text_line(indent, std::move(line), more.lines.empty()));
  }
  if (!page.compact && page.lines.size() > 1 && !page.lines.back().cells.empty())
    more.lines.push_back(
        text_line(indent, std::vector<cell>(longest, page.lines.back().cells.front()), false));
  return more;
}

// Where a page too large for a volume of its own is cut: before the farthest of its blocks that
// still fits, a heading in the flow rather than any other block. Nullopt when even its first
// block does not fit.
std::optional<std::size_t> cut_inside_page(const std::vector<layout_item>& items,
                                           const text_writer& write,
                                           const std::vector<std::size_t>& cuts, std::size_t from) {
  if (items[from].kind != item_kind::page) return std::nullopt;
  std::size_t next = *std::upper_bound(cuts.begin(), cuts.end(), from);
  std::vector<std::size_t> headings, blocks;
  for (std::size_t i = from + 2; i < next; ++i) {
    if (items[i].kind != item_kind::block) continue;
    blocks.push_back(i);
    if (items[i].keep > 0) headings.push_back(i);
  }
  for (const auto& places : {headings, blocks}) {
    std::vector<std::size_t> ends = places;
    ends.push_back(next);  // known not to fit: the search's upper end
    if (auto end = farthest_fit(items, write, ends, from, volume_page_bytes); end && *end != next)
      return end;
  }
  return std::nullopt;
}

std::string what_it_holds(const std::vector<layout_item>& items, std::size_t from, std::size_t to) {
  std::string first, last;
  for (std::size_t i = from; i < to; ++i) {
    if (items[i].kind != item_kind::page) continue;
    if (first.empty()) first = items[i].title;
    last = items[i].title;
  }
  if (first.empty()) return "the text";
  return first == last ? first : first + " ... " + last;
}

// The first page of every volume: its heading, then one line a volume, this one marked.
std::vector<layout_item> volume_page(const std::vector<std::string>& names,
                                     const std::vector<std::string>& holds, std::size_t current,
                                     const settings& s) {
  layout_item page;
  page.kind = item_kind::page;
  page.level = 2;
  page.labelled_by_author = true;  // no key: the page of volumes is the first page
  page.title = "Volumes";
  page.lines.push_back(text_line(s.margin, cells_of(page.title, s.colours.heading), true));
  page.lines.push_back(text_line(
      s.margin, std::vector<cell>(page.title.size(), cell{s.heading_rule, s.colours.heading}),
      false));
  layout_item list;
  std::size_t widest = 0;
  for (const std::string& name : names) widest = std::max(widest, name.size());
  int hang = int(widest) + 4;  // the mark, the name and two blanks
  for (std::size_t v = 0; v < names.size(); ++v) {
    std::string name = (v == current ? "\u25BA " : "  ") + names[v];
    name.resize(name.size() + widest - names[v].size() + 2, ' ');
    std::vector<cell> cells = cells_of(name, s.colours.menu_key);
    bool first = true;
    for (auto& line : wrap(cells_of(holds[v], s.colours.menu_entry), s.width - hang, false)) {
      if (first) line.insert(line.begin(), cells.begin(), cells.end());
      list.lines.push_back(text_line(s.margin + (first ? 0 : hang), std::move(line), first));
      first = false;
    }
  }
  return {page, list};
}

}  // namespace

bool fits_one_program(std::string_view text, std::size_t reserve) {
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string_view::npos; ++at) ++lines;
  return document::image_end(text.size() + reserve, lines + 1) <= document::stack_limit;
}

document::diagnostic too_large(const std::vector<layout_item>& items, const text_writer& write,
                               std::string_view source) {
  std::vector<std::size_t> cuts = cut_points(items);
  std::optional<std::size_t> end = farthest_fit(items, write, cuts, 0, 0);
  std::size_t stop = end ? *end : 0;
  // The first heading whose text does not fit.
  std::size_t heading = stop;
  while (heading < items.size() && items[heading].kind != item_kind::page) ++heading;
  int line = heading < items.size() ? items[heading].line : 1;
  int column = heading < items.size() ? items[heading].column : 1;
  std::size_t fitting = heading < items.size() ? offset_of_line(source, line) : 0;
  std::string too_large =
      "the document is too large for one program file (" + kilobytes(source.size(), true) + ")";
  if (heading == items.size())
    return {document::severity::error, line, column,
            too_large +
                ", and it has no part or page heading to cut it into volumes at; add "
                "headings and build with --split -o NAME.EXE"};
  if (stop == 0 && items[0].kind != item_kind::page)
    return {document::severity::error, line, column,
            too_large + ", and its text before the first heading, \"" + items[heading].title +
                "\", does not fit in one alone; add headings and build with --split -o NAME.EXE"};
  std::string message = "the document is about " + kilobytes(source.size() - fitting, true) +
                        " too large for one program file: " + kilobytes(fitting, false) +
                        " of its " + kilobytes(source.size(), true) + " fit, up to \"" +
                        items[heading].title + "\", the first heading that does not";
  message +=
      "; build with --split -o NAME.EXE to write it as volumes NAME1.EXE, NAME2.EXE, ... "
      "cut at its part and page headings";
  return {document::severity::error, line, column, message};
}

std::vector<std::string> volume_texts(const std::vector<layout_item>& given, const settings& s,
                                      const text_writer& write,
                                      const std::function<std::vector<std::string>(int)>& names,
                                      std::vector<document::diagnostic>& problems) {
  std::vector<layout_item> items = given;
  std::vector<std::size_t> cuts = cut_points(items);
  std::vector<std::pair<std::size_t, std::size_t>> volumes;
  std::optional<std::size_t> last_continued;  // the page heading inserted last, with its number
  std::string continued_title;
  int continued = 1;
  for (std::size_t from = 0; from < items.size();) {
    std::optional<std::size_t> end = farthest_fit(items, write, cuts, from, volume_page_bytes);
    if (!end) {
      if (auto inside = cut_inside_page(items, write, cuts, from)) {
        if (last_continued != from) {
          continued_title = items[from].title;
          continued = 1;
        }
        std::string title = continued_title + " (" + std::to_string(++continued) + ")";
        items.insert(items.begin() + std::ptrdiff_t(*inside),
                     continued_page(items[from], title, s));
        last_continued = *inside;
        cuts = cut_points(items);
        continue;
      }
      // The heading (or the text before the first one) that does not fit.
      const layout_item& item = items[from];
      problems.push_back(
          {document::severity::error, item.line ? item.line : 1, item.column ? item.column : 1,
           (item.kind == item_kind::page ? "\"" + item.title + "\""
                                         : std::string("the text from here to the next heading")) +
               " alone is too large for one program file, even as a volume of "
               "its own; give it more page headings"});
      return {};
    }
    // Rather a part's end, when that fills the volume at least half as far.
    for (auto cut = std::find(cuts.begin(), cuts.end(), *end);; --cut) {
      if (*cut <= from || (*cut - from) * 2 < *end - from) break;
      if (*cut == items.size() || is_heading(items[*cut], 1)) {
        end = *cut;
        break;
      }
      if (cut == cuts.begin()) break;
    }
    volumes.push_back({from, *end});
    from = *end;
  }
  std::vector<std::string> file_names = names(int(volumes.size()));
  std::vector<std::string> holds;
  for (auto [from, to] : volumes) holds.push_back(what_it_holds(items, from, to));
  std::vector<std::string> texts;
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    std::vector<layout_item> volume = volume_page(file_names, holds, v, s);
    std::vector<layout_item> held = volume_items(items, volumes[v].first, volumes[v].second);
    volume.insert(volume.end(), held.begin(), held.end());
    texts.push_back(write(std::move(volume), true));
  }
  return texts;
}

}  // namespace authoring
