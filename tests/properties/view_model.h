// What the view state and the text window must be after each command, worked out from the
// documented rules of the commands, of the painter and of the markup over the document's lines,
// independently of the viewer's code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace properties {

class view_model {
 public:
  static constexpr int window_rows = 23;  // text rows 1 to 23
  static constexpr int columns = 80;
  struct cell {
    std::uint8_t character = 0x20;
    std::uint8_t attribute = 0x07;
    bool operator==(const cell&) const = default;
  };
  using window = std::array<std::array<cell, columns>, window_rows>;

  // Start-up: the leading colour code, then the full redraw.
  view_model(const std::vector<std::string>& bodies, const std::string& text);

  long top_line() const { return top_; }
  long column_offset() const { return column_; }
  std::uint8_t current_attribute() const { return attribute_; }
  const window& text_window() const { return window_; }
  int entry_count() const { return int(bodies_.size()) + 1; }
  // The largest top_line that End, PgUp, PgDn and Down leave: 0 while the text fits the window.
  long last_top_line() const { return entry_count() <= 23 ? 0 : entry_count() - 24; }

  // One command key, by scan code; keys that select nothing change nothing.
  void command(std::uint8_t scan);
  // F with the characters as the line input stored them (at most 63), C, F1 to F10, and T.
  void find(const std::string& entry);
  void continue_search();
  void jump_to_label(char label);
  void write_out();

 private:
  enum class test { string, label };
  // The first line in walk order that holds what the test looks for (becoming top_line), and the
  // position the test gives: for a label its tilde's position in that line.
  std::optional<std::pair<long, long>> search_lines(long start, long start_byte, test t,
                                                    char label);
  std::optional<long> match(const std::string& body, long from) const;
  std::optional<long> marker(const std::string& body, long from, char label) const;
  void clamp_top();

  void apply_leading_colour_code();
  void full_redraw();
  void clear_rows(int first, int last);
  void paint_view_line(long line, int row);

  const std::vector<std::string>& bodies_;
  const std::string& text_;
  long top_ = 0;
  long column_ = 0;
  std::uint8_t attribute_ = 0x07;
  std::string search_;  // upper-cased; searched only when it holds 2 characters or more
  window window_{};
};

}  // namespace properties
