// Volumes renumbered into one set of screens.
#include "screens/merged_volumes.h"

#include <set>

namespace screens {

merged_volumes merge_volumes(std::span<const document_screens* const> volumes,
                             std::span<const int> line_counts) {
  // Where each volume's screens go: those the page keys reach, then those of the searches.
  std::vector<std::vector<int>> number(volumes.size());
  int key_screens = 0, search_screens = 0;
  for (const document_screens* v : volumes)
    for (const document_screen& s : v->screens) (s.by_search ? search_screens : key_screens)++;
  merged_volumes out;
  out.screens.screens.resize(std::size_t(key_screens + search_screens));
  out.volume_of.resize(out.screens.screens.size());
  int next_key = 0, next_search = key_screens, first_line = 0;
  std::set<std::uint8_t> attributes;
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    out.first_screen.push_back(next_key);
    for (const document_screen& s : volumes[v]->screens)
      number[v].push_back(s.by_search ? next_search++ : next_key++);
    for (const auto& [attribute, lines] : volumes[v]->found) attributes.insert(attribute);
  }
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    const std::vector<int>& renumber = number[v];
    auto to = [&](int n) { return n < 0 ? n : renumber[std::size_t(n)]; };
    for (std::size_t i = 0; i < volumes[v]->screens.size(); ++i) {
      document_screen s = volumes[v]->screens[i];
      for (int& n : s.next) n = to(n);
      s.found_nothing = to(s.found_nothing);
      s.top_line += first_line;
      out.screens.screens[std::size_t(renumber[i])] = std::move(s);
      out.volume_of[std::size_t(renumber[i])] = int(v);
    }
    // A volume searched in no attribute (none of its lines found) keeps its place in the lines.
    const auto& found = volumes[v]->found;
    for (std::uint8_t a : attributes) {
      auto own = found.find(a);
      if (own == found.end()) own = found.find(volumes[v]->screens.front().attribute);
      std::vector<int>& merged = out.screens.found[a];
      for (std::size_t line = 0; line < std::size_t(line_counts[v]); ++line)
        merged.push_back(own != found.end() && line < own->second.size() ? to(own->second[line])
                                                                         : -1);
    }
    first_line += line_counts[v];
  }
  return out;
}

}  // namespace screens
