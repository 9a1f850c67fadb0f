// Printer warnings counted by port and kind.
#include "platform/pc/printer_warnings.h"

#include <utility>

namespace pc {

std::string grouped_number(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

void printer_warnings::add(const std::string& port, const std::string& kind, std::string text) {
  for (entry& e : entries_) {
    if (e.port == port && e.kind == kind) {
      ++e.count;
      return;
    }
  }
  entries_.push_back({port, kind, std::move(text), 1});
}

std::vector<std::string> printer_warnings::take() {
  std::vector<std::string> lines;
  for (const entry& e : entries_)
    lines.push_back(e.count > 1 ? e.text + ", " + grouped_number(e.count) + " times" : e.text);
  entries_.clear();
  return lines;
}

}  // namespace pc
