#include "authoring/wrapping.h"

#include <string_view>

namespace authoring {
namespace {

using word = std::vector<cell>;

struct paragraph_line {
  std::vector<word> words;
  std::vector<bool> fixed_gap;  // before words[i], for i > 0: a code span's blank
  bool ends_with_break = false;
};

int length_of(const std::vector<word>& words) {
  int n = words.empty() ? 0 : int(words.size()) - 1;
  for (const word& w : words) n += int(w.size());
  return n;
}

std::vector<cell> joined(const paragraph_line& line, int width, bool justify) {
  int gaps = 0;
  for (std::size_t i = 1; i < line.words.size(); ++i) gaps += line.fixed_gap[i] ? 0 : 1;
  int extra = justify && gaps > 0 ? width - length_of(line.words) : 0;
  std::vector<cell> out;
  int gap = 0;
  for (std::size_t i = 0; i < line.words.size(); ++i) {
    if (i > 0) {
      std::uint8_t a = line.words[i - 1].back().attribute;
      out.push_back({U' ', a, line.fixed_gap[i]});
      if (!line.fixed_gap[i]) {
        ++gap;
        int widen = extra / gaps + (gap <= extra % gaps ? 1 : 0);
        out.insert(out.end(), widen, cell{wide_blank, a});
      }
    }
    out.insert(out.end(), line.words[i].begin(), line.words[i].end());
  }
  return out;
}

// How many cells of an overlong word go on the line: up to `width`, after a break character of
// an address when there is one.
std::size_t piece_length(const word& w, std::size_t from, int width, bool address) {
  std::size_t most = std::min(w.size() - from, std::size_t(width));
  if (address && from + most < w.size())
    for (std::size_t n = most; n > 1; --n) {
      char32_t c = w[from + n - 1].ch;
      if (c == U'/' || c == U'?' || c == U'&' || c == U'-') return n;
    }
  return most;
}

}  // namespace

bool is_address(const std::vector<cell>& w) {
  std::u32string text;
  for (const cell& c : w) text += c.ch;
  return text.find(U"://") != std::u32string::npos || text.rfind(U"www.", 0) == 0;
}

std::vector<std::vector<cell>> wrap(const std::vector<cell>& run, int width, bool justify) {
  std::vector<paragraph_line> lines(1);
  word current;
  bool fixed = false;  // the gap before `current`
  auto add = [&](word w) {
    paragraph_line& line = lines.back();
    if (!line.words.empty() && length_of(line.words) + 1 + int(w.size()) > width)
      lines.emplace_back();
    lines.back().fixed_gap.push_back(!lines.back().words.empty() && fixed);
    lines.back().words.push_back(std::move(w));
  };
  auto end_word = [&] {
    if (current.empty()) return;
    if (int(current.size()) > width && width > 0) {
      if (!lines.back().words.empty()) lines.emplace_back();
      bool address = is_address(current);
      std::size_t from = 0;
      for (;;) {
        std::size_t n = piece_length(current, from, width, address);
        if (from + n == current.size()) {
          current.erase(current.begin(), current.begin() + std::ptrdiff_t(from));
          break;
        }
        lines.back().fixed_gap.push_back(false);
        lines.back().words.emplace_back(current.begin() + std::ptrdiff_t(from),
                                        current.begin() + std::ptrdiff_t(from + n));
        lines.emplace_back();
        from += n;
      }
    }
    add(std::move(current));
    current.clear();
  };
  for (const cell& c : run) {
    if (c.ch == hard_break) {
      end_word();
      lines.back().ends_with_break = true;
      lines.emplace_back();
    } else if (c.ch == U' ' || c.ch == U'\t') {
      end_word();
      fixed = c.code_span;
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
