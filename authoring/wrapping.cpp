#include "authoring/wrapping.h"

namespace authoring {
namespace {

using word = std::vector<cell>;

struct paragraph_line {
  std::vector<word> words;
  bool ends_with_break = false;
};

int length_of(const std::vector<word>& words) {
  int n = words.empty() ? 0 : int(words.size()) - 1;
  for (const word& w : words) n += int(w.size());
  return n;
}

std::vector<cell> joined(const paragraph_line& line, int width, bool justify) {
  int gaps = int(line.words.size()) - 1;
  int extra = justify && gaps > 0 ? width - length_of(line.words) : 0;
  std::vector<cell> out;
  for (std::size_t i = 0; i < line.words.size(); ++i) {
    if (i > 0) {
      std::uint8_t a = line.words[i - 1].back().attribute;
      out.push_back({U' ', a});
      int widen = extra / gaps + (int(i) <= extra % gaps ? 1 : 0);
      out.insert(out.end(), widen, cell{wide_blank, a});
    }
    out.insert(out.end(), line.words[i].begin(), line.words[i].end());
  }
  return out;
}

}  // namespace

std::vector<std::vector<cell>> wrap(const std::vector<cell>& run, int width, bool justify) {
  std::vector<paragraph_line> lines(1);
  word current;
  auto end_word = [&] {
    if (current.empty()) return;
    paragraph_line& line = lines.back();
    if (!line.words.empty() && length_of(line.words) + 1 + int(current.size()) > width)
      lines.emplace_back();
    lines.back().words.push_back(std::move(current));
    current.clear();
  };
  for (const cell& c : run) {
    if (c.ch == hard_break) {
      end_word();
      lines.back().ends_with_break = true;
      lines.emplace_back();
    } else if (c.ch == U' ' || c.ch == U'\t') {
      end_word();
    } else {
      current.push_back(c);
    }
  }
  end_word();
  if (lines.size() > 1 && lines.back().words.empty() && !lines[lines.size() - 2].ends_with_break)
    lines.pop_back();
  std::vector<std::vector<cell>> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool last = i + 1 == lines.size() || lines[i].ends_with_break;
    out.push_back(joined(lines[i], width, justify && !last));
  }
  if (!out.empty() && out.back().empty() && out.size() > 1) out.pop_back();
  return out;
}

}  // namespace authoring
