// What the view state must be after each command, worked out from the documented rules of the
// commands over the document's lines, independently of the viewer's code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace properties {

class view_model {
 public:
  explicit view_model(const std::vector<std::string>& bodies) : bodies_(bodies) {}

  long top_line() const { return top_; }
  long column_offset() const { return column_; }
  int entry_count() const { return int(bodies_.size()) + 1; }
  // The largest top_line that End, PgUp, PgDn and Down leave: 0 while the text fits the window.
  long last_top_line() const { return entry_count() <= 23 ? 0 : entry_count() - 24; }

  // One command key, by scan code; keys that select nothing change nothing.
  void command(std::uint8_t scan);
  // F with the characters as the line input stored them (at most 63), C, and F1 to F10.
  void find(const std::string& entry);
  void continue_search();
  void jump_to_label(char label);

 private:
  enum class test { string, label };
  // The first line in walk order that holds what the test looks for, and for a label its tilde's
  // position in that line.
  std::optional<std::pair<long, long>> search_lines(long start, long start_byte, test t,
                                                     char label);
  std::optional<long> match(const std::string& body, long from) const;
  std::optional<long> marker(const std::string& body, long from, char label) const;
  void clamp_top();

  const std::vector<std::string>& bodies_;
  long top_ = 0;
  long column_ = 0;
  std::string search_;  // upper-cased; searched only when it holds 2 characters or more
};

}  // namespace properties
