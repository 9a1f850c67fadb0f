#include "tests/support/menu_structure.h"

#include <algorithm>
#include <sstream>

#include "tests/support/pc_keys.h"

namespace test_support {
namespace {

constexpr int page_step = 22;

std::string describe(const document::page_entry& place) {
  return "\"" + place.heading + "\" (Row " + std::to_string(place.row) + ")";
}

std::uint16_t key_of(std::uint8_t label) { return keys::f(label == '0' ? 10 : label - '0'); }

// The presses of its key that bring a place up from the first page: a key looks forward from the
// line below the top one and wraps round at the end.
std::vector<std::uint16_t> path_to(const document::page_entry& place,
                                   const std::vector<document::page_entry>& places) {
  int presses = 0;
  for (const auto& other : places)
    if (other.label == place.label && other.row > 1 && other.row <= place.row) ++presses;
  if (place.row == 1)
    presses = int(std::count_if(places.begin(), places.end(),
                                [&](const auto& p) { return p.label == place.label; }));
  return std::vector<std::uint16_t>(presses, key_of(place.label));
}

std::vector<std::uint16_t> joined(std::vector<std::uint16_t> a,
                                  const std::vector<std::uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const document::page_entry* place_at(const std::vector<document::page_entry>& places, int row) {
  for (const auto& p : places)
    if (p.row == row) return &p;
  return nullptr;
}

// The pages PgDn reaches from the first one, as their numbers of presses.
int pages_paged(const menu_reader& reader) {
  int pages = 0;
  for (;; ++pages) {
    reader.from_top(std::vector<std::uint16_t>(pages + 1, keys::page_down));
    if (reader.row_counter() != (pages + 1) * page_step + 1) break;
  }
  return pages + 1;
}

// Presses every entry's keys from the menu at `path` and checks that each of `wanted` is listed
// under its heading and that its keys bring it to the top.
void check_menu(const menu_reader& reader, const std::vector<std::uint16_t>& path,
                const std::string& menu, const std::vector<document::page_entry>& wanted,
                const std::vector<document::page_entry>& places,
                std::vector<std::string>& problems) {
  reader.from_top(path);
  std::vector<menu_line> entries = menu_on_screen(reader);
  if (entries.empty()) problems.push_back("the menu of " + menu + " shows no entries");
  for (const menu_line& entry : entries) {
    reader.from_top(joined(path, entry.keys));
    const document::page_entry* reached = place_at(places, reader.row_counter());
    if (!reached || reached->heading != entry.title)
      problems.push_back("on the menu of " + menu + ", " + entry.key_names + " \"" + entry.title +
                         "\" brings Row " + std::to_string(reader.row_counter()) +
                         (reached ? ", " + describe(*reached) : ", which is no place"));
  }
  for (const auto& place : wanted) {
    auto listed = std::find_if(entries.begin(), entries.end(),
                               [&](const menu_line& e) { return e.title == place.heading; });
    if (listed == entries.end())
      problems.push_back("the menu of " + menu + " does not list " + describe(place));
  }
}

}  // namespace

std::vector<menu_line> menu_on_screen(const menu_reader& reader) {
  static const std::regex entry(R"(^((?:F(?:10|[1-9]) )*F(?:10|[1-9]))  +(\S.*)$)");
  std::vector<menu_line> lines;
  for (int r = 1; r <= 23; ++r) {
    std::smatch m;
    std::string text = reader.row(r);
    if (!std::regex_match(text, m, entry)) continue;
    menu_line line{{}, m[1], m[2]};
    std::istringstream names(line.key_names);
    for (std::string name; names >> name;) line.keys.push_back(keys::f(std::stoi(name.substr(1))));
    lines.push_back(std::move(line));
  }
  return lines;
}

bool is_part(const document::page_entry& place) { return place.heading.rfind("Part ", 0) == 0; }

std::vector<std::string> page_down_problems(const menu_reader& reader,
                                            const std::vector<document::page_entry>& places) {
  std::vector<std::string> problems;
  for (const auto& place : places) {
    if ((place.row - 1) % page_step != 0) continue;
    reader.from_top(std::vector<std::uint16_t>((place.row - 1) / page_step, keys::page_down));
    if (reader.row_counter() != place.row || !reader.row(1).empty() ||
        reader.row(2) != place.heading)
      problems.push_back("PgDn brings Row " + std::to_string(reader.row_counter()) + " with \"" +
                         reader.row(2) + "\" on row 2, not " + describe(place));
  }
  return problems;
}

std::vector<std::string> menu_problems(const menu_reader& reader,
                                       const std::vector<document::page_entry>& places) {
  std::vector<std::string> problems;
  std::vector<document::page_entry> in_order = places;
  std::sort(in_order.begin(), in_order.end(), [](auto& a, auto& b) { return a.row < b.row; });
  for (std::size_t i = 0; i < in_order.size(); ++i) {
    if (!is_part(in_order[i])) continue;
    std::vector<document::page_entry> own;
    for (std::size_t j = i + 1; j < in_order.size() && !is_part(in_order[j]); ++j)
      own.push_back(in_order[j]);
    std::vector<std::uint16_t> path = path_to(in_order[i], places);
    reader.from_top(path);
    if (reader.row_counter() != in_order[i].row) {
      problems.push_back("its key does not bring up " + describe(in_order[i]));
      continue;
    }
    check_menu(reader, path, describe(in_order[i]), own, places, problems);
  }
  return problems;
}

std::vector<std::string> contents_problems(const menu_reader& reader,
                                           const std::vector<document::page_entry>& places,
                                           int& found) {
  std::vector<std::string> problems;
  std::vector<document::page_entry> parts;
  std::copy_if(places.begin(), places.end(), std::back_inserter(parts), is_part);
  found = 0;
  for (int page = 0, pages = pages_paged(reader); page < pages; ++page) {
    std::vector<std::uint16_t> path(page, keys::page_down);
    reader.from_top(path);
    if (reader.row(2) != "Contents") continue;
    ++found;
    check_menu(reader, path, "the contents page at Row " + std::to_string(reader.row_counter()),
               parts, places, problems);
  }
  return problems;
}

std::vector<std::string> footer_problems(const menu_reader& reader,
                                         const std::vector<document::page_entry>& places,
                                         const std::regex& footer) {
  std::vector<std::string> problems;
  int pages = pages_paged(reader);
  // The last page is the document's end, not a page that PgDn passes.
  for (int page = 0; page + 1 < pages; ++page) {
    reader.from_top(std::vector<std::uint16_t>(page, keys::page_down));
    std::string foot = reader.row(page_step);
    if (std::regex_match(foot, footer)) continue;
    const document::page_entry* next = place_at(places, page * page_step + page_step);
    if (foot.empty() && next && reader.row(page_step + 1) == next->heading) continue;
    problems.push_back("the page at Row " + std::to_string(page * page_step + 1) + " ends in \"" +
                       foot + "\"");
  }
  return problems;
}

std::regex footer_pattern(const std::string& footer) {
  static const std::regex key_name(R"(\{F(10|[1-9])\})");
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  std::string pattern;
  std::string text = footer.substr(footer.find_first_not_of(' '));
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  auto from = std::sregex_iterator(text.begin(), text.end(), key_name);
  std::size_t done = 0;
  for (auto it = from; it != std::sregex_iterator(); ++it) {
    pattern += std::regex_replace(text.substr(done, it->position() - done), special, R"(\$&)");
    pattern += ".*";
    done = it->position() + it->length();
  }
  pattern += std::regex_replace(text.substr(done), special, R"(\$&)");
  return std::regex(pattern);
}

}  // namespace test_support
