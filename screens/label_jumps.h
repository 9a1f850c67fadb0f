// Where F1 to F10 take the view, found from the label markers of a document's text the way the
// viewer's label walk finds them: from the byte after the column offset of the top line on, through
// the last line, then from line 0 round to the top line again.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace screens {

struct view_place {
  int top_line = 0;
  int column_offset = 0;
  bool operator==(const view_place&) const = default;
};

class label_jumps {
 public:
  // text is the document text (copied), line_table the positions of its lines' first bytes and
  // the end entry, as the program file holds them.
  label_jumps(std::span<const std::uint8_t> text, std::span<const std::uint16_t> line_table);
  label_jumps(const label_jumps&) = delete;
  label_jumps& operator=(const label_jumps&) = delete;

  // The place a label key leads to from `from`: the line of the next marker of `label` and the
  // position of its tilde; `from` itself when there is none.
  view_place jump(view_place from, std::uint8_t label) const;

 private:
  // The position just after the label character of the first marker of `label` that begins in the
  // line at or after byte `start`; -1 for none.
  int marker_end(int line, int start, std::uint8_t label) const;

  // The first line from `line` on whose marker of `label`, read from the line's first byte, is
  // found; -1 for none.
  int next_marked_line(int line, std::uint8_t label) const;

  std::vector<std::uint8_t> text_;
  std::vector<std::span<const std::uint8_t>> lines_;  // in text_, each up to its CR
  // For the labels '0' to '9': next_marked_line, line by line, and one past the last line.
  std::array<std::vector<int>, 10> next_marked_;
};

}  // namespace screens
