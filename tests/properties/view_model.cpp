// The view state by the rules: clamp_top, the navigation steps, and the walk over the lines that F,
// C and F1 to F10 share, with its string match and label scan; and the text window as the clear,
// the one-line scrolls and the painter leave it, markup and colour codes applied.
#include "tests/properties/view_model.h"

#include <algorithm>

namespace properties {
namespace {

char fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 0x20) : c; }

int hex_value(std::uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

}  // namespace

view_model::view_model(const std::vector<std::string>& bodies, const std::string& text)
    : bodies_(bodies), text_(text) {
  apply_leading_colour_code();
  full_redraw();
}

void view_model::apply_leading_colour_code() {
  // An empty text has the line table's first byte (0xDC) there, never a tilde.
  if (text_.size() >= 3 && text_[0] == '~') {
    int high = hex_value(std::uint8_t(text_[1])), low = hex_value(std::uint8_t(text_[2]));
    if (high >= 0 && low >= 0) attribute_ = std::uint8_t(high << 4 | low);
  }
}

void view_model::clear_rows(int first, int last) {
  for (int row = first; row <= last; ++row)
    for (cell& c : window_[std::size_t(row - 1)]) c = {0x20, attribute_};
}

void view_model::full_redraw() {
  clear_rows(1, window_rows);
  for (int row = 1; row <= window_rows; ++row) {
    long line = top_ + row - 1;
    if (line + 1 >= entry_count()) break;
    paint_view_line(line, row);
  }
}

// Skips column_offset raw bytes (a CR among them leaves the row as it is), then shows up to 80
// characters: "~~" a tilde, "~#" and its label character nothing, "~" and two hex digits nothing
// but the attribute, "~" and one hex digit the digit alone, any other tilde itself.
void view_model::paint_view_line(long line, int row) {
  const std::string& body = bodies_[std::size_t(line)];
  std::size_t n = body.size();
  if (std::size_t(column_) >= n) return;
  auto at = [&](std::size_t i) -> int { return i < n ? std::uint8_t(body[i]) : 0x0D; };
  std::size_t i = std::size_t(column_);
  int column = 0;
  while (column < columns && i < n) {
    std::uint8_t shown = std::uint8_t(body[i++]);
    if (shown == '~') {
      int next = at(i);
      if (next == '~') {
        ++i;
      } else if (next == '#') {
        i += 2;
        continue;
      } else if (hex_value(std::uint8_t(next)) >= 0) {
        int low = hex_value(std::uint8_t(at(i + 1)));
        if (low >= 0) {
          attribute_ = std::uint8_t(hex_value(std::uint8_t(next)) << 4 | low);
          i += 2;
        }
        continue;
      }
    }
    window_[std::size_t(row - 1)][std::size_t(column++)] = {shown, attribute_};
  }
}

void view_model::clamp_top() {
  if (top_ < 0 || entry_count() <= 23) {
    top_ = 0;
  } else if (top_ > entry_count() - 24) {
    top_ = entry_count() - 24;
  }
}

void view_model::command(std::uint8_t scan) {
  switch (scan) {
    case 0x4B:  // Left
      column_ = std::max(0L, column_ - 20);
      full_redraw();
      break;
    case 0x4D:  // Right
      column_ = std::min(1020L, column_ + 20);
      full_redraw();
      break;
    case 0x47:  // Home
      top_ = 0;
      column_ = 0;
      apply_leading_colour_code();
      full_redraw();
      break;
    case 0x4F:  // End
      column_ = 0;
      top_ = entry_count() - 24;
      clamp_top();
      full_redraw();
      break;
    case 0x49:  // PgUp; at the top nothing is repainted
      if (top_ != 0) {
        top_ -= 22;
        clamp_top();
        full_redraw();
      }
      break;
    case 0x51:  // PgDn
      top_ += 22;
      clamp_top();
      full_redraw();
      break;
    case 0x50:  // Down: rows 2 to 23 move up, row 23 comes free for line top_line + 22
      if (entry_count() > 23 && top_ < entry_count() - 24) {
        ++top_;
        std::copy(window_.begin() + 1, window_.end(), window_.begin());
        clear_rows(window_rows, window_rows);
        paint_view_line(top_ + window_rows - 1, window_rows);
      }
      break;
    case 0x48:  // Up: rows 1 to 22 move down, row 1 comes free for line top_line
      if (top_ != 0) {
        --top_;
        std::copy_backward(window_.begin(), window_.end() - 1, window_.end());
        clear_rows(1, 1);
        paint_view_line(top_, 1);
      }
      break;
  }
}

void view_model::find(const std::string& entry) {
  search_ = entry;
  if (search_.size() >= 2) {
    std::transform(search_.begin(), search_.end(), search_.begin(), fold);
    if (search_lines(top_, column_ + 1, test::string, 0)) column_ = 0;
  }
  full_redraw();
}

void view_model::continue_search() {
  if (search_.size() >= 2 && search_lines(top_ + 1, 0, test::string, 0)) column_ = 0;
  full_redraw();
}

void view_model::jump_to_label(char label) {
  if (auto found = search_lines(top_, column_ + 1, test::label, label)) column_ = found->second;
  full_redraw();
}

// T clears the window for its prompt; the full redraw after it paints the page again.
void view_model::write_out() {
  clear_rows(1, window_rows);
  full_redraw();
}

std::optional<std::pair<long, long>> view_model::search_lines(long start, long start_byte, test t,
                                                              char label) {
  long last = entry_count() - 2;
  auto apply = [&](long line, long from) -> std::optional<std::pair<long, long>> {
    const std::string& body = bodies_[std::size_t(line)];
    std::optional<long> at = t == test::string ? match(body, from) : marker(body, from, label);
    if (!at) return std::nullopt;
    return std::pair{line, *at};
  };
  std::optional<std::pair<long, long>> found;
  if (start >= 0 && start <= last && long(bodies_[std::size_t(start)].size()) > start_byte)
    found = apply(start, start_byte);
  for (long line = start + 1; !found && line <= last; ++line) found = apply(line, 0);
  for (long line = 0; !found && line <= std::min(start, last); ++line) found = apply(line, 0);
  if (found) top_ = found->first;
  return found;
}

std::optional<long> view_model::match(const std::string& body, long from) const {
  std::string folded(body.begin() + from, body.end());
  std::transform(folded.begin(), folded.end(), folded.begin(), fold);
  auto at = folded.find(search_);
  if (at == std::string::npos) return std::nullopt;
  return from + long(at);
}

// The label scan's three steps: a tilde, then a number sign, then the label character; an escaped
// tilde is passed over, and a tilde where the label character stands begins new markup.
std::optional<long> view_model::marker(const std::string& body, long from, char label) const {
  long n = long(body.size());
  long i = from;
  while (i < n) {
    if (body[std::size_t(i++)] != '~') continue;
    for (;;) {
      if (i >= n) return std::nullopt;
      char after = body[std::size_t(i++)];
      if (after != '#') break;  // an escaped tilde or any other byte: plain text again
      if (i >= n) return std::nullopt;
      char character = body[std::size_t(i++)];
      if (character == label) return i - 3;
      if (character != '~') break;
    }
  }
  return std::nullopt;
}

}  // namespace properties
