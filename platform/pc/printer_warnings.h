// The warnings of the printer ports, kept bounded whatever a program repeats: one entry per port
// and kind of trouble, with the number of times it happened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class printer_warnings {
 public:
  // Notes one occurrence. The first text of a port and kind is the one kept; later ones of the
  // same port and kind only count.
  void add(const std::string& port, const std::string& kind, std::string text);
  // Every entry since the last call, in the order each first happened, one line each without a
  // newline: the text, and ", 1,240,285 times" after it when it happened more than once.
  std::vector<std::string> take();
  bool empty() const { return entries_.empty(); }

 private:
  struct entry {
    std::string port, kind, text;
    std::uint64_t count = 0;
  };
  std::vector<entry> entries_;  // a handful: three ports, a few kinds each
};

// 1240285 as "1,240,285".
std::string grouped_number(std::uint64_t n);

}  // namespace pc
