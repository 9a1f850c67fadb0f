// Characters that code page 437 lacks: their near forms (ICU's Latin transliterators), a visible
// stand-in where there is none, and the diagnostics that say what was changed where.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/diagnostic.h"

namespace authoring {

// Shown for a character with no near form in code page 437 (CJK, emoji): a small square, 0xFE.
inline constexpr char32_t stand_in = U'\u25A0';

// True when code page 437 has a byte for c that can stand inside a line. Every ASCII character
// has one (its own), which spares the table most of the text.
bool in_code_page_beyond_ascii(char32_t c);
inline bool in_code_page(char32_t c) { return c < 0x80 || in_code_page_beyond_ascii(c); }

// The near form of a character that code page 437 lacks, such as "--" for an em dash or "P" for
// a Cyrillic Pe, every character of it in code page 437 (it may be empty, for a format character
// such as a zero-width space); none when there is no near form.
std::optional<std::u32string> near_form(char32_t c);

struct source_place {
  int line = 0, column = 0;  // 1-based, the column in characters
};

// Gathers the changes of one source: by default each character code page 437 lacks becomes its
// near form (one warning per kind, at its first place, with its count), joins the letter before
// it when it is a combining mark and code page 437 has the pair as one character, or becomes the
// stand-in (one warning per run of such characters, at its place); strict, each is an error at
// its place.
class character_check {
 public:
  explicit character_check(bool strict) : strict_(strict) {}

  // The text with every character in code page 437; place(i) gives the source place of text[i].
  // Strict, the text is returned as it is.
  template <typename place_of>
  std::u32string fix(std::u32string_view text, place_of place);

  // The diagnostics, in source order.
  std::vector<document::diagnostic> problems() const;

 private:
  struct kind_seen {
    source_place first;
    int count = 0;
    std::u32string written;
    bool combined = false;  // a combining mark joined with its letter into one character
  };
  // Appends what stands for c to out; in_run says whether the character before it was a
  // stand-in too, so one warning covers the run.
  void note(char32_t c, source_place at, std::u32string& out, bool& in_run);
  const std::optional<std::u32string>& near_form_of(char32_t c);

  bool strict_;
  std::map<std::pair<char32_t, bool>, kind_seen> replaced_;  // by character and kind_seen::combined
  std::vector<document::diagnostic> placed_;                 // errors of the strict mode
  struct run {
    source_place first;
    std::u32string chars;
  };
  std::vector<run> runs_;  // of characters shown as the stand-in
  std::map<char32_t, std::optional<std::u32string>> cache_;
};

template <typename place_of>
std::u32string character_check::fix(std::u32string_view text, place_of place) {
  std::u32string out;
  out.reserve(text.size());
  bool in_run = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (in_code_page(c)) {
      out += c;
      in_run = false;
      continue;
    }
    note(c, place(i), out, in_run);
  }
  return strict_ ? std::u32string(text) : out;
}

// Plain UTF-8 text, line by line (a plain-text document, a front matter value): the text with
// every character in code page 437, places counted from `first` (line 1, column 1 for a whole
// source). Invalid UTF-8 is left as it is, for the decoder to report.
std::string fix_text(std::string_view utf8, character_check& check, source_place first = {1, 1});

}  // namespace authoring
