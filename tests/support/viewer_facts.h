// What tests know about the viewer, taken from the layout header generated from the linked viewer
// rather than typed again: the status row's text and where its Row and Col digits go.
#pragma once

#include <viewer/viewer_layout.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace test_support {

inline constexpr std::string_view status_template{viewer_layout::status_template_text,
                                                  viewer_layout::status_template_size};
// Found when the tests start, not at compile time: a sanitizer build cannot fold the search.
inline const std::size_t row_digits_at = status_template.find("Row=") + 4;  // four digits
inline const std::size_t col_digits_at = status_template.find("Col=") + 4;  // three digits

// The status row as the viewer paints it with these digits in its Row and Col fields.
inline std::string status_row(std::string_view row_digits, std::string_view col_digits) {
  std::string row(status_template);
  row.replace(row_digits_at, row_digits.size(), row_digits);
  row.replace(col_digits_at, col_digits.size(), col_digits);
  return row;
}

// The same for a top line and a first column counted from 1; a number that does not fit shows as
// the field's largest, 9999 or 999.
inline std::string status_row(long row, long column) {
  char row_digits[24], col_digits[24];
  std::snprintf(row_digits, sizeof row_digits, "%04ld", std::min(row, 9999L));
  std::snprintf(col_digits, sizeof col_digits, "%03ld", std::min(column, 999L));
  return status_row(row_digits, col_digits);
}

}  // namespace test_support
