#include "authoring/tables.h"

#include <cmark-gfm-core-extensions.h>

#include <algorithm>
#include <cstring>

#include "authoring/inline_text.h"
#include "authoring/wrapping.h"

namespace authoring {
namespace {

using cells = std::vector<cell>;

struct row {
  std::vector<cells> columns;
  bool header = false;
};

// The narrowest a column may be: its longest word, but an address may break down to
// address_least columns, as wrap breaks it after its slashes.
constexpr int address_least = 16;

int longest_word(const cells& run) {
  int longest = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= run.size(); ++i) {
    if (i < run.size() && run[i].ch != U' ' && run[i].ch != hard_break) continue;
    std::span<const cell> w(run.data() + start, i - start);
    int n = int(w.size());
    longest = std::max(longest, is_address(w) ? std::min(n, address_least) : n);
    start = i + 1;
  }
  return longest;
}

int natural_width(const cells& run) {
  int widest = 0, current = 0;
  for (const cell& c : run) {
    current = c.ch == hard_break ? 0 : current + 1;
    widest = std::max(widest, current);
  }
  return widest;
}

cells border(char32_t left, char32_t middle, char32_t right, const std::vector<int>& widths,
             std::uint8_t a) {
  cells out{{left, a}};
  for (std::size_t i = 0; i < widths.size(); ++i) {
    out.insert(out.end(), widths[i] + 2, cell{U'─', a});
    out.push_back({i + 1 == widths.size() ? right : middle, a});
  }
  return out;
}

// One row as "header: value" lines, the value wrapped under a hanging indent of 2.
void header_value_lines(const std::vector<cells>& headers, const row& r, int indent, int width,
                        const styles& colours, drawn_table& out) {
  int from = int(out.lines.size());
  for (std::size_t i = 0; i < r.columns.size(); ++i) {
    if (r.columns[i].empty()) continue;
    cells text;
    if (i < headers.size() && !headers[i].empty()) {
      text = headers[i];
      text.push_back({U':', colours.table_header});
      text.push_back({U' ', colours.table});
    }
    text.insert(text.end(), r.columns[i].begin(), r.columns[i].end());
    bool first = true;
    for (auto& wrapped : wrap(text, width - 2, false)) {
      out.lines.push_back(text_line(indent + (first ? 0 : 2), std::move(wrapped), first));
      first = false;
    }
  }
  out.rows.push_back({from, int(out.lines.size())});
}

// Narrows the widest column that can still give way (the leftmost of equals) by one, until the
// table fits in `room`. Worked out level by level rather than one step at a time, so a row of
// many columns costs a few passes over them instead of one pass per step.
void narrow_to_fit(std::vector<int>& widths, const std::vector<int>& least, int room) {
  long long excess = 1 - room;
  int widest = 0;
  for (int w : widths) {
    excess += w + 3;
    widest = std::max(widest, w);
  }
  if (excess <= 0) return;
  auto level = [&](std::size_t i, int top) { return std::max(least[i], std::min(widths[i], top)); };
  // What bringing every column down to `top` (but not below its longest word) takes off.
  auto taken = [&](int top) {
    long long sum = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) sum += widths[i] - level(i, top);
    return sum;
  };
  if (taken(0) <= excess) {
    widths = least;
    return;
  }
  // The lowest level that takes off no more than the excess.
  int low = 0, high = widest;  // taken(low) > excess >= taken(high)
  while (high - low > 1) {
    int middle = low + (high - low) / 2;
    (taken(middle) > excess ? low : high) = middle;
  }
  long long left = excess - taken(high);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    widths[i] = level(i, high);
    if (left > 0 && widths[i] == high && least[i] < high) {
      --widths[i];
      --left;
    }
  }
}

}  // namespace

drawn_table draw_table(cmark_node* table, int indent, int width, const styles& colours) {
  int columns = cmark_gfm_extensions_get_table_columns(table);
  std::uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(table);
  std::vector<row> rows;
  for (cmark_node* r = cmark_node_first_child(table); r; r = cmark_node_next(r)) {
    row current;
    current.header = cmark_gfm_extensions_get_table_row_is_header(r);
    for (cmark_node* c = cmark_node_first_child(r); c; c = cmark_node_next(c))
      current.columns.push_back(
          inline_cells(c, current.header ? colours.table_header : colours.table, colours));
    current.columns.resize(columns);
    rows.push_back(std::move(current));
  }
  std::vector<int> widths(columns, 1), least(columns, 1);
  for (const row& r : rows)
    for (int i = 0; i < columns; ++i) {
      widths[i] = std::max(widths[i], natural_width(r.columns[i]));
      least[i] = std::max(least[i], longest_word(r.columns[i]));
    }
  auto total = [&](const std::vector<int>& w) {
    int sum = 1;
    for (int n : w) sum += n + 3;
    return sum;
  };
  drawn_table out;
  if (total(least) > width) {
    std::vector<cells> headers;
    for (const row& r : rows)
      if (r.header) headers = r.columns;
    for (const row& r : rows) {
      if (r.header) continue;
      if (!out.lines.empty()) out.lines.push_back(styled_line::blank());
      header_value_lines(headers, r, indent, width, colours, out);
    }
    return out;
  }
  narrow_to_fit(widths, least, width);

  std::uint8_t a = colours.table;
  std::vector<styled_line>& lines = out.lines;
  lines.push_back(text_line(indent, border(U'┌', U'┬', U'┐', widths, a), true));
  for (std::size_t n = 0; n < rows.size(); ++n) {
    int from = int(lines.size());
    std::vector<std::vector<cells>> wrapped(columns);
    std::size_t height = 1;
    for (int i = 0; i < columns; ++i) {
      wrapped[i] = wrap(rows[n].columns[i], widths[i], false);
      height = std::max(height, wrapped[i].size());
    }
    for (std::size_t h = 0; h < height; ++h) {
      cells line{{U'│', a}};
      for (int i = 0; i < columns; ++i) {
        cells text = h < wrapped[i].size() ? wrapped[i][h] : cells{};
        int room = widths[i] - int(text.size());
        char align = alignments ? char(alignments[i]) : 0;
        int before = align == 'r' ? room : align == 'c' ? room / 2 : 0;
        line.push_back({U' ', a});
        line.insert(line.end(), before, cell{U' ', a});
        line.insert(line.end(), text.begin(), text.end());
        line.insert(line.end(), room - before + 1, cell{U' ', a});
        line.push_back({U'│', a});
      }
      lines.push_back(text_line(indent, line, false));
    }
    if (rows[n].header) {
      lines.push_back(text_line(indent, border(U'├', U'┼', U'┤', widths, a), false));
      out.header_lines = int(lines.size());
    } else {
      out.rows.push_back({from, int(lines.size())});
    }
  }
  lines.push_back(text_line(indent, border(U'└', U'┴', U'┘', widths, a), false));
  if (!out.rows.empty()) out.rows.back().second = int(lines.size());
  return out;
}

}  // namespace authoring
