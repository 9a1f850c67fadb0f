// The fixture of the viewer tests: sessions in the PC, each checked at the end of its test for any
// write into the document image, and helpers that spell out the expected screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/pc_keys.h"
#include "tests/support/viewer_facts.h"
#include "tests/support/viewer_session.h"

namespace viewer_tests {

using test_support::lines;
using test_support::session_options;
using test_support::viewer_session;
namespace keys = test_support::keys;

// The text padded with blanks to a full row of 80 columns.
inline std::string padded(std::string shown) {
  shown.resize(80, ' ');
  return shown;
}

inline std::string attributes(std::uint8_t attribute, int count = 80) {
  return std::string(std::size_t(count), char(attribute));
}

// The status row as the viewer's template reads with these numbers in its Row and Col fields.
inline std::string status_row(const char* row_field, const char* column_field) {
  return test_support::status_row(std::string_view(row_field), std::string_view(column_field));
}

// All 25 rows of characters and attributes, to compare a screen before and after.
struct screen {
  std::vector<std::string> text;
  std::vector<std::string> attrs;
  bool operator==(const screen&) const = default;
};

// Prints the rows where two screens differ, for a failure message.
inline void PrintTo(const screen& shot, std::ostream* out) {
  for (std::size_t row = 0; row < shot.text.size(); ++row) {
    *out << "\n  row " << row << ": \"";
    for (char c : shot.text[row]) *out << (c >= 0x20 && c < 0x7F ? c : '?');
    *out << "\" attrs";
    for (std::size_t i = 0; i < shot.attrs[row].size(); i += 8)  // every 8th column
      *out << ' ' << std::hex << int(std::uint8_t(shot.attrs[row][i]));
    *out << std::dec;
  }
}

inline screen snapshot(const viewer_session& s) {
  screen shot;
  for (int row = 0; row < 25; ++row) {
    shot.text.push_back(s.row_text(row));
    shot.attrs.push_back(s.row_attributes(row));
  }
  return shot;
}

// Lines named "line 0", "line 1", ... so that each row tells which line it shows.
inline std::string numbered_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class viewer_test : public ::testing::Test {
 protected:
  viewer_session& start(std::string text, session_options options = {}) {
    sessions_.push_back(std::make_unique<viewer_session>(std::move(text), std::move(options)));
    viewer_session& s = *sessions_.back();
    EXPECT_TRUE(s.waiting()) << "the viewer does not wait for a key: " << s.last().message;
    return s;
  }

  void TearDown() override {
    for (const auto& s : sessions_) EXPECT_EQ(s->document_image_changes(), "");
  }

 private:
  std::vector<std::unique_ptr<viewer_session>> sessions_;
};

}  // namespace viewer_tests
