// A text item of exactly the bytes of a string literal, without the literal's closing NUL, for data
// items whose size the image map fixes.
#pragma once

template <unsigned size>
struct fixed_text {
  char bytes[size];
};

template <unsigned n>
consteval fixed_text<n - 1> without_nul(const char (&literal)[n]) {
  fixed_text<n - 1> result{};
  for (unsigned i = 0; i + 1 < n; ++i) result.bytes[i] = literal[i];
  return result;
}
