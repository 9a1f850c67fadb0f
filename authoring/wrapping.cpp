#include "authoring/wrapping.h"

#include <algorithm>
#include <string_view>

namespace authoring {
namespace {

// A word is a range of the run's cells; words and lines are kept as indices, so breaking a
// paragraph copies each cell once, into the line it ends up on.
struct word_range {
  std::size_t from, to;
  bool fixed_gap;  // the gap before it is a code span's blank
};

struct paragraph_line {
  std::size_t first = 0, last = 0;  // its words, [first, last) of all words
  int length = 0;                   // cells, one blank between words
  bool ends_with_break = false;
  bool empty() const { return first == last; }
};

std::vector<cell> joined(const std::vector<cell>& run, const std::vector<word_range>& words,
                         const paragraph_line& line, int width, bool justify) {
  int gaps = 0;
  for (std::size_t i = line.first + 1; i < line.last; ++i) gaps += words[i].fixed_gap ? 0 : 1;
  int extra = justify && gaps > 0 ? width - line.length : 0;
  std::vector<cell> out;
  out.reserve(std::size_t(line.length + std::max(extra, 0)));
  int gap = 0;
  for (std::size_t i = line.first; i < line.last; ++i) {
    const word_range& w = words[i];
    if (i > line.first) {
      std::uint8_t a = run[words[i - 1].to - 1].attribute;
      out.push_back({U' ', a, w.fixed_gap});
      if (!w.fixed_gap) {
        ++gap;
        int widen = extra / gaps + (gap <= extra % gaps ? 1 : 0);
        out.insert(out.end(), widen, cell{wide_blank, a});
      }
    }
    out.insert(out.end(), run.begin() + std::ptrdiff_t(w.from), run.begin() + std::ptrdiff_t(w.to));
  }
  return out;
}

// How many cells of an overlong word go on the line: up to `width`, after a break character of
// an address when there is one.
std::size_t piece_length(std::span<const cell> w, std::size_t from, int width, bool address) {
  std::size_t most = std::min(w.size() - from, std::size_t(width));
  if (address && from + most < w.size())
    for (std::size_t n = most; n > 1; --n) {
      char32_t c = w[from + n - 1].ch;
      if (c == U'/' || c == U'?' || c == U'&' || c == U'-') return n;
    }
  return most;
}

}  // namespace

bool is_address(std::span<const cell> w) {
  auto reads = [&](std::size_t at, std::u32string_view text) {
    if (w.size() - at < text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (w[at + i].ch != text[i]) return false;
    return true;
  };
  if (reads(0, U"www.")) return true;
  for (std::size_t at = 0; at < w.size(); ++at)
    if (reads(at, U"://")) return true;
  return false;
}

std::vector<std::vector<cell>> wrap(const std::vector<cell>& run, int width, bool justify) {
  std::vector<word_range> words;
  words.reserve(run.size() / 2 + 1);  // a word and its blank take two cells at least
  std::vector<paragraph_line> lines(1);
  bool fixed = false;  // the gap before the word being read
  auto new_line = [&] { lines.push_back({words.size(), words.size(), 0, false}); };
  auto put = [&](std::size_t from, std::size_t to, bool fixed_gap) {
    paragraph_line& line = lines.back();
    line.length += (line.empty() ? 0 : 1) + int(to - from);
    words.push_back({from, to, fixed_gap});
    line.last = words.size();
  };
  auto add = [&](std::size_t from, std::size_t to) {
    if (!lines.back().empty() && lines.back().length + 1 + int(to - from) > width) new_line();
    put(from, to, !lines.back().empty() && fixed);
  };
  auto end_word = [&](std::size_t from, std::size_t to) {
    if (from == to) return;
    if (int(to - from) > width && width > 0) {
      if (!lines.back().empty()) new_line();
      const std::size_t start = from;
      std::span<const cell> current(run.data() + start, to - start);
      bool address = is_address(current);
      for (;;) {
        std::size_t n = piece_length(current, from - start, width, address);
        if (from + n == to) break;
        put(from, from + n, false);
        new_line();
        from += n;
      }
    }
    add(from, to);
  };
  std::size_t word_start = 0;
  for (std::size_t k = 0; k < run.size(); ++k) {
    const cell& c = run[k];
    if (c.ch == hard_break) {
      end_word(word_start, k);
      lines.back().ends_with_break = true;
      new_line();
      word_start = k + 1;
    } else if (c.ch == U' ' || c.ch == U'\t') {
      end_word(word_start, k);
      fixed = c.code_span;
      word_start = k + 1;
    }
  }
  end_word(word_start, run.size());
  if (lines.size() > 1 && lines.back().empty() && !lines[lines.size() - 2].ends_with_break)
    lines.pop_back();
  std::vector<std::vector<cell>> out;
  out.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool last = i + 1 == lines.size() || lines[i].ends_with_break;
    out.push_back(joined(run, words, lines[i], width, justify && !last));
  }
  if (!out.empty() && out.back().empty() && out.size() > 1) out.pop_back();
  return out;
}

}  // namespace authoring
