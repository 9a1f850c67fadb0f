// Near forms through ICU, and the diagnostics of the changes made.
#include "authoring/transliteration.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>

#include "cp437/cp437.h"
#include "cp437/utf8.h"

namespace authoring {
namespace {

// Han, kana and Hangul have no near form a reader of Latin text can use, so they are kept out.
// ICU's Latin-ASCII writes an em dash as one hyphen and leaves a few signs as they are; the rules
// before it give their usual spellings (a check mark as the square root sign, as DOS programs
// drew it). Format characters (zero-width blanks, soft hyphens) are dropped before anything else
// reads them, and a combining mark left on its own at the end.
constexpr const char* near_form_rules =
    ":: [^[:Han:][:Hiragana:][:Katakana:][:Hangul:]] ;"
    ":: [:Cf:] Remove ;"
    "\\u2014 > '--' ; \\u2122 > '(TM)' ; \\u20AC > EUR ; \\u21D2 > '=>' ; \\u2260 > '!=' ;"
    "[\\u2713\\u2714] > \\u221A ; [\\u2717\\u2718] > x ;"
    ":: Any-Latin ;"
    ":: Latin-ASCII ;"
    ":: [:Mn:] Remove ;";

// The letter before a combining mark and the mark as one character of code page 437 (a and
// U+0308 as a-umlaut), if there is one.
std::optional<char32_t> composed(char32_t letter, char32_t mark) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  UChar32 both = nfc->composePair(UChar32(letter), UChar32(mark));
  if (both < 0 || !in_code_page(char32_t(both))) return std::nullopt;
  return char32_t(both);
}

icu::Transliterator* transliterator() {
  static std::unique_ptr<icu::Transliterator> made = [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createFromRules(
        "foliant-near-forms", icu::UnicodeString::fromUTF8(near_form_rules), UTRANS_FORWARD, where,
        status));
    return U_SUCCESS(status) ? std::move(t) : nullptr;
  }();
  return made.get();
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) cp437::append_utf8(out, c);
  return out;
}

std::string code_point(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
  return buffer;
}

// A character or a replacement as messages quote it: in double quotes, or in single quotes when
// it holds a double quote itself.
std::string quoted(std::u32string_view text) {
  std::string inside = utf8(text);
  char mark = inside.find('"') == std::string::npos ? '"' : '\'';
  return mark + inside + mark;
}

std::string named(char32_t c) { return quoted(std::u32string(1, c)) + " (" + code_point(c) + ")"; }

}  // namespace

bool in_code_page_beyond_ascii(char32_t c) {
  auto byte = cp437::from_unicode(c);
  // The glyphs whose bytes are CR and LF would end the line inside the viewer.
  return byte && ((*byte != 0x0D && *byte != 0x0A) || c == U'\r' || c == U'\n');
}

std::optional<std::u32string> near_form(char32_t c) {
  icu::Transliterator* t = transliterator();
  if (!t) return std::nullopt;
  icu::UnicodeString text{UChar32(c)};
  t->transliterate(text);
  std::u32string out;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    char32_t d = char32_t(text.char32At(i));
    if (!in_code_page(d) || d == U'\r' || d == U'\n') return std::nullopt;
    out += d;
  }
  return out;  // empty for a format character, which the rules drop
}

const std::optional<std::u32string>& character_check::near_form_of(char32_t c) {
  auto found = cache_.find(c);
  if (found == cache_.end()) found = cache_.emplace(c, near_form(c)).first;
  return found->second;
}

void character_check::note(char32_t c, source_place at, std::u32string& out, bool& in_run) {
  std::optional<char32_t> one = out.empty() ? std::nullopt : composed(out.back(), c);
  if (one) {
    if (strict_) {
      placed_.push_back(
          {document::severity::error, at.line, at.column,
           named(c) + " has no code page 437 byte; write " + named(*one) + " as one character"});
      return;
    }
    out.back() = *one;
    auto [seen, fresh] = replaced_.try_emplace({c, true}, kind_seen{at, 0, {}, true});
    ++seen->second.count;
    in_run = false;
    return;
  }
  const std::optional<std::u32string>& near = near_form_of(c);
  if (strict_) {
    std::string advice =
        near ? (near->empty() ? "leave it out" : "write " + quoted(*near) + " instead")
             : "code page 437 has no near form of it either; write it another way";
    placed_.push_back({document::severity::error, at.line, at.column,
                       named(c) + " has no code page 437 byte; " + advice});
    return;
  }
  if (near) {
    out += *near;
    auto [seen, fresh] = replaced_.try_emplace({c, false}, kind_seen{at, 0, *near});
    ++seen->second.count;
    in_run = false;
    return;
  }
  out += stand_in;
  if (!in_run) runs_.push_back({at, {}});
  runs_.back().chars += c;
  in_run = true;
}

std::vector<document::diagnostic> character_check::problems() const {
  std::vector<document::diagnostic> all = placed_;
  constexpr std::size_t named_in_full = 4;  // a longer run is shown by its start
  for (const auto& [at, chars] : runs_) {
    std::u32string_view shown = std::u32string_view(chars).substr(0, named_in_full);
    std::string codes;
    for (char32_t c : shown) codes += (codes.empty() ? "" : " ") + code_point(c);
    std::string more = chars.size() > shown.size() ? " ..." : "";
    all.push_back(
        {document::severity::warning, at.line, at.column,
         quoted(shown) + more + " (" + codes + more +
             ") has no near form in code page 437; shown as " +
             (chars.size() > shown.size()
                  ? std::to_string(chars.size()) + " times " + quoted(std::u32string(1, stand_in))
                  : quoted(std::u32string(chars.size(), stand_in)))});
  }
  for (const auto& [kind, seen] : replaced_) {
    char32_t c = kind.first;
    std::string how = seen.combined          ? "joined with the letter before it"
                      : seen.written.empty() ? "left out"
                                             : "written as " + quoted(seen.written);
    all.push_back({document::severity::warning, seen.first.line, seen.first.column,
                   named(c) + " " + how + " (" + std::to_string(seen.count) +
                       (seen.count == 1 ? " time)" : " times)")});
  }
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return all;
}

std::string fix_text(std::string_view utf8_text, character_check& check, source_place first) {
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(utf8_text.data()),
                                      utf8_text.size());
  std::string out;
  out.reserve(utf8_text.size());
  std::u32string chars;  // decoded since the last invalid sequence, with their places
  std::vector<source_place> places;
  source_place at = first;
  auto flush = [&] {
    std::u32string fixed = check.fix(chars, [&](std::size_t i) { return places[i]; });
    for (char32_t c : fixed) cp437::append_utf8(out, c);
    chars.clear();
    places.clear();
  };
  for (std::size_t i = 0; i < bytes.size();) {
    cp437::utf8_step step = cp437::next_utf8(bytes, i);
    if (step.fault != cp437::utf8_fault::none) {
      flush();
      out.append(utf8_text.substr(i, step.length));
      i += step.length;
      ++at.column;
      continue;
    }
    chars += step.character;
    places.push_back(at);
    i += step.length;
    if (step.character == U'\n') {
      ++at.line;
      at.column = 1;
    } else {
      ++at.column;
    }
  }
  flush();
  return out;
}

}  // namespace authoring
