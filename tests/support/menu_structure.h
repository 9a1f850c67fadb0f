// What a reader relies on in a document made of parts, pages and menus, checked in the viewer:
// PgDn brings every page that starts on the 22-line grid to the top, every menu lists every place
// of its part with the keys that reach it, a contents page lists every part, and every page that
// PgDn passes ends in its footer. Each check answers the problems it found, empty when none.
#pragma once

#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "document/page_map.h"

namespace test_support {

// The viewer as the checks drive it.
struct menu_reader {
  // Home, then the keys, up to the next key wait.
  std::function<void(const std::vector<std::uint16_t>& keys)> from_top;
  // A text row (1 to 23) as UTF-8, without leading and trailing blanks.
  std::function<std::string(int row)> row;
  // The Row= counter of the status row.
  std::function<int()> row_counter;
};

// A menu entry as the screen shows it: "F3   Colour codes", "F1 F1  Keys at the prompts".
struct menu_line {
  std::vector<std::uint16_t> keys;
  std::string key_names;
  std::string title;
};

// The entries of the menu on the screen, top to bottom.
std::vector<menu_line> menu_on_screen(const menu_reader& reader);

// A part is a place whose heading starts with "Part ".
bool is_part(const document::page_entry& place);

std::vector<std::string> page_down_problems(const menu_reader& reader,
                                            const std::vector<document::page_entry>& places);

std::vector<std::string> menu_problems(const menu_reader& reader,
                                       const std::vector<document::page_entry>& places);

// Pages whose heading is "Contents" must list every part; `found` counts them.
std::vector<std::string> contents_problems(const menu_reader& reader,
                                           const std::vector<document::page_entry>& places,
                                           int& found);

// footer: the shown text of a page's last line. A page may instead end in the marker line of a
// place that starts one line early (a blank row, the place's heading below it).
std::vector<std::string> footer_problems(const menu_reader& reader,
                                         const std::vector<document::page_entry>& places,
                                         const std::regex& footer);

// The front matter's footer ("PgDn next page    F10 {F10}") as a pattern of its shown text:
// each {Fn} stands for any name.
std::regex footer_pattern(const std::string& footer);

}  // namespace test_support
