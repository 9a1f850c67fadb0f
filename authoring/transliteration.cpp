// The replacement table and the check of a source's characters.
#include "authoring/transliteration.h"

#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "authoring/utf8.h"
#include "cp437/cp437.h"

namespace authoring {
namespace {

constexpr std::array<std::pair<char32_t, std::string_view>, 36> replacements = {{
    {U'\u2014', "--"},     {U'\u2013', "-"},    {U'\u2012', "-"},   {U'\u2010', "-"},
    {U'\u2011', "-"},      {U'\u2212', "-"},    {U'\u201C', "\""},  {U'\u201D', "\""},
    {U'\u201E', "\""},     {U'\u2033', "\""},   {U'\u2018', "'"},   {U'\u2019', "'"},
    {U'\u201A', ","},      {U'\u2032', "'"},    {U'\u2026', "..."}, {U'\u00A9', "(c)"},
    {U'\u00AE', "(R)"},    {U'\u2122', "(TM)"}, {U'\u20AC', "EUR"}, {U'\u2022', "\u2219"},
    {U'\u00D7', "x"},      {U'\u2192', "->"},   {U'\u2190', "<-"},  {U'\u21D2', "=>"},
    {U'\u2009', " "},      {U'\u200A', " "},    {U'\u2002', " "},   {U'\u2003', " "},
    {U'\u202F', "\u00A0"}, {U'\u200B', ""},     {U'\u2039', "<"},   {U'\u203A', ">"},
    {U'\u2260', "!="},     {U'\u00BE', "3/4"},  {U'\u0152', "OE"},  {U'\u0153', "oe"},
}};

std::string code_point(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
  return buffer;
}

std::string quoted(char32_t c) {
  std::string s = "\"";
  append_utf8(s, c);
  return s + "\" (" + code_point(c) + ")";
}

}  // namespace

std::optional<std::string_view> replacement_for(char32_t c) {
  for (auto [from, to] : replacements)
    if (from == c) return to;
  return std::nullopt;
}

checked_source check_characters(std::string_view source, bool transliterate) {
  checked_source result;
  struct kind_seen {
    int line, column, count;
  };
  std::map<char32_t, kind_seen> replaced;
  int line = 1, column = 1;
  for (std::size_t i = 0; i < source.size();) {
    std::vector<char32_t> one;
    std::size_t bad = 0;
    unsigned char b = source[i];
    std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    if (!decode_utf8(source.substr(i, std::min(length, source.size() - i)), one, &bad) ||
        one.size() != 1) {
      result.problems.push_back(
          {document::severity::error, line, column, "invalid UTF-8; save the file as UTF-8"});
      return result;
    }
    char32_t c = one[0];
    if (c == '\n') {
      result.text += '\n';
      ++line, column = 1, i += length;
      continue;
    }
    if (c == 0) {
      // The Markdown parse would make it U+FFFD, which has no byte either.
      result.problems.push_back({document::severity::error, line, column,
                                 "a NUL byte, which a document cannot hold; remove it"});
    } else if (cp437::from_unicode(c) || c == '\t' || c == '\r') {
      result.text.append(source.substr(i, length));
    } else if (auto instead = replacement_for(c); instead && transliterate) {
      result.text += *instead;
      auto [seen, fresh] = replaced.try_emplace(c, kind_seen{line, column, 0});
      ++seen->second.count;
    } else {
      std::string advice =
          instead ? "write \"" + std::string(*instead) + "\" instead, or build with --transliterate"
                  : "code page 437 has no such character; write it another way";
      result.problems.push_back({document::severity::error, line, column,
                                 quoted(c) + " has no code page 437 byte: " + advice});
    }
    i += length;
    ++column;
  }
  for (auto [c, seen] : replaced) {
    result.problems.push_back({document::severity::warning, seen.line, seen.column,
                               quoted(c) + " written as \"" + std::string(*replacement_for(c)) +
                                   "\" (" + std::to_string(seen.count) +
                                   (seen.count == 1 ? " time)" : " times)")});
  }
  return result;
}

}  // namespace authoring
