// The keys the web page follows, in one list: the collection presses them on every screen, the
// page links their names where a screen shows them, its script maps the browser's keys to them and
// its help line names them. Beside each PC key, keys that browsers leave to the page.
#pragma once

#include <array>
#include <string>

namespace screens {

struct page_key {
  const char* name;  // as key scripts and screens name it
  // KeyboardEvent.key values that stand for it in the page, the PC key's own first; "" pads.
  std::array<const char*, 3> browser;
};

inline constexpr std::array<page_key, 14> page_keys = {{
    {"PgDn", {"PageDown", "j", " "}},
    {"PgUp", {"PageUp", "k", "Backspace"}},
    {"Home", {"Home", "g", ""}},
    {"End", {"End", "G", ""}},
    {"F1", {"F1", "1", ""}},
    {"F2", {"F2", "2", ""}},
    {"F3", {"F3", "3", ""}},
    {"F4", {"F4", "4", ""}},
    {"F5", {"F5", "5", ""}},
    {"F6", {"F6", "6", ""}},
    {"F7", {"F7", "7", ""}},
    {"F8", {"F8", "8", ""}},
    {"F9", {"F9", "9", ""}},
    {"F10", {"F10", "0", ""}},
}};

// The label keys F1 to F10 are the last ten.
inline constexpr std::size_t first_label_key = 4;

// The help line's list of the keys: "PgDn (j, Space), …, F1 to F10 (1 to 9, 0)".
std::string page_keys_help();

}  // namespace screens
