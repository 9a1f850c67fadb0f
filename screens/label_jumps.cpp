// The label walk over a document's lines.
#include "screens/label_jumps.h"

#include <algorithm>

namespace screens {

label_jumps::label_jumps(std::span<const std::uint8_t> text,
                         std::span<const std::uint16_t> line_table)
    : text_(text.begin(), text.end()) {
  if (line_table.empty()) return;
  std::size_t base = line_table.front();
  for (std::size_t i = 0; i + 1 < line_table.size(); ++i) {
    std::size_t begin = std::min<std::size_t>(line_table[i] - base, text_.size());
    std::size_t end =
        std::max(begin, std::min<std::size_t>(line_table[i + 1] - base, text_.size()));
    auto line = std::span<const std::uint8_t>(text_).subspan(begin, end - begin);
    auto cr = std::find(line.begin(), line.end(), std::uint8_t('\r'));
    lines_.push_back(line.first(std::size_t(cr - line.begin())));
  }
  for (int digit = 0; digit < 10; ++digit) {
    std::vector<int>& next = next_marked_[std::size_t(digit)];
    next.assign(lines_.size() + 1, -1);
    for (int line = int(lines_.size()) - 1; line >= 0; --line)
      next[std::size_t(line)] =
          marker_end(line, 0, std::uint8_t('0' + digit)) >= 0 ? line : next[std::size_t(line) + 1];
  }
}

int label_jumps::next_marked_line(int line, std::uint8_t label) const {
  if (label >= '0' && label <= '9')
    return next_marked_[std::size_t(label - '0')][std::size_t(line)];
  for (; line < int(lines_.size()); ++line)
    if (marker_end(line, 0, label) >= 0) return line;
  return -1;
}

int label_jumps::marker_end(int line, int start, std::uint8_t label) const {
  auto bytes = lines_[std::size_t(line)];
  int size = int(bytes.size());
  // after: 0 plain text, 1 a tilde, 2 a tilde and a number sign
  int after = 0;
  for (int at = std::max(start, 0); at < size; ++at) {
    std::uint8_t c = bytes[std::size_t(at)];
    if (after == 0) {
      after = c == '~' ? 1 : 0;
    } else if (after == 1) {
      after = c == '#' ? 2 : 0;  // a second tilde is an escaped one
    } else {
      if (c == label) return at + 1;
      after = c == '~' ? 1 : 0;
    }
  }
  return -1;
}

view_place label_jumps::jump(view_place from, std::uint8_t label) const {
  int last = int(lines_.size()) - 1;
  auto found = [&](int line, int end) { return view_place{line, end - 3}; };
  int s = from.top_line;
  if (s >= 0 && s <= last)
    if (int end = marker_end(s, from.column_offset + 1, label); end >= 0) return found(s, end);
  int line = std::max(s + 1, 0) <= last ? next_marked_line(std::max(s + 1, 0), label) : -1;
  if (line < 0 && last >= 0) {
    line = next_marked_line(0, label);
    if (line > std::min(s, last)) line = -1;
  }
  if (line < 0) return from;
  return found(line, marker_end(line, 0, label));
}

}  // namespace screens
