// The view state by the rules: clamp_top, the navigation steps, and the walk over the lines that F,
// C and F1 to F10 share, with its string match and label scan.
#include "tests/properties/view_model.h"

#include <algorithm>

namespace properties {
namespace {

char fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 0x20) : c; }

}  // namespace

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
      break;
    case 0x4D:  // Right
      column_ = std::min(1020L, column_ + 20);
      break;
    case 0x47:  // Home
      top_ = 0;
      column_ = 0;
      break;
    case 0x4F:  // End
      column_ = 0;
      top_ = entry_count() - 24;
      clamp_top();
      break;
    case 0x49:  // PgUp
      if (top_ != 0) {
        top_ -= 22;
        clamp_top();
      }
      break;
    case 0x51:  // PgDn
      top_ += 22;
      clamp_top();
      break;
    case 0x50:  // Down
      if (entry_count() > 23 && top_ < entry_count() - 24) ++top_;
      break;
    case 0x48:  // Up
      if (top_ != 0) --top_;
      break;
  }
}

void view_model::find(const std::string& entry) {
  search_ = entry;
  if (search_.size() < 2) return;
  std::transform(search_.begin(), search_.end(), search_.begin(), fold);
  if (search_lines(top_, column_ + 1, test::string, 0)) column_ = 0;
}

void view_model::continue_search() {
  if (search_.size() >= 2 && search_lines(top_ + 1, 0, test::string, 0)) column_ = 0;
}

void view_model::jump_to_label(char label) {
  if (auto found = search_lines(top_, column_ + 1, test::label, label)) column_ = found->second;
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
