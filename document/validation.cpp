// The document rules, each broken one reported at its place with what to write instead.
#include "document/validation.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cp437/cp437.h"
#include "document/markup.h"
#include "document/segment_limits.h"

namespace document {
namespace {

std::string hex16(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%04X", unsigned(value));
  return buffer;
}

// A byte as the reader sees it in a message: its glyph for a printable byte, else its value.
std::string shown(std::uint8_t b) {
  if (b == 0x0D) return "the CR";
  if (b == 0x0A) return "the LF";
  char buffer[32];
  char32_t c = cp437::to_unicode(b);
  if (b < 0x20 || b >= 0x7F) {
    std::snprintf(buffer, sizeof buffer, "byte 0x%02X", unsigned(b));
    return buffer;
  }
  return std::string("'") + char(c) + "'";
}

struct checker {
  std::span<const std::uint8_t> text;
  std::vector<diagnostic> problems;

  void add(severity kind, int line, std::size_t offset_in_line, std::string message) {
    problems.push_back({kind, line, int(offset_in_line) + 1, std::move(message)});
  }

  void check_markup(std::span<const std::uint8_t> body, int line) {
    std::size_t offset = 0;
    while (offset < body.size()) {
      markup_item item = read_markup_item(body, offset);
      if (item.kind == item_kind::unfinished_marker) {
        add(severity::error, line, offset + 2,
            "\"~#\" at the end of the line has no label character; add one, or write \"~~#\" to "
            "show a tilde and a number sign");
      } else if (item.kind == item_kind::label_marker &&
                 (item.value == tilde || item.value == 0x0D || item.value == 0x0A)) {
        add(severity::error, line, offset + 2,
            "the label character after \"~#\" is " +
                (item.value == tilde ? "a tilde" : shown(item.value)) +
                ", which cannot be one; use 0 to 9 for F10 and F1 to F9, or write \"~~#\" to "
                "show a tilde and a number sign");
      } else if (item.kind == item_kind::dropped_tilde) {
        std::size_t after = offset + 2;
        std::string what =
            after < body.size() ? "before " + shown(body[after]) : "at the end of the line";
        add(severity::warning, line, offset,
            "\"~" + std::string(1, char(item.value)) + "\" " + what +
                " is no colour code: the tilde is not shown and only '" + char(item.value) +
                "' is; write \"~~\" to show a tilde, or give a colour code two hex digits");
      }
      offset += item.size;
    }
  }

  void check_lines() {
    int line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      bool at_end = i == text.size();
      if (!at_end && text[i] != 0x0A && text[i] != 0x0D) continue;
      if (!at_end && text[i] == 0x0D && (i + 1 == text.size() || text[i + 1] != 0x0A)) {
        add(severity::error, line, i - start,
            "a CR (0x0D) without an LF after it; every line ends with CR LF, and no other CR "
            "may occur");
        continue;
      }
      // Here: a CR LF, a lone LF or the end of the text ends the body.
      bool crlf = !at_end && text[i] == 0x0D;
      check_markup(text.subspan(start, i - start), line);
      if (at_end) {
        if (i > start) {
          add(severity::error, line, i - start,
              "the last line does not end with CR LF; end it with a line break");
        }
        break;
      }
      if (!crlf) {
        add(severity::error, line, i - start,
            "an LF (0x0A) without a CR before it; every line ends with CR LF, and no other LF "
            "may occur");
      }
      if (crlf) ++i;
      ++line;
      start = i + 1;
    }
  }

  // The image must end at or before stack_limit; name the first line that does not fit.
  void check_size() {
    std::size_t pairs = 0;
    int first_line_out = 0;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == 0x0A) {
        if (i > 0 && text[i - 1] == 0x0D) ++pairs;
        if (first_line_out == 0 && image_end(i + 1, pairs + 1) > stack_limit) first_line_out = line;
        ++line;
      }
    }
    std::uint32_t end = image_end(text.size(), pairs + 1);
    if (end <= stack_limit) return;
    if (first_line_out == 0) first_line_out = line;
    problems.push_back({severity::error, first_line_out, 1,
                        "the document is " + std::to_string(end - stack_limit) +
                            (end - stack_limit == 1 ? " byte" : " bytes") +
                            " too large: with its line table it would end at " + hex16(end) +
                            ", but the image must end by " + hex16(stack_limit) + " to keep " +
                            std::to_string(stack_reserve) + " bytes free for the stack below " +
                            hex16(stack_top) + "; this line is the first that does not fit"});
  }
};

}  // namespace

std::vector<diagnostic> validate_document(std::span<const std::uint8_t> text) {
  checker check{text, {}};
  check.check_lines();
  check.check_size();
  std::stable_sort(check.problems.begin(), check.problems.end(),
                   [](const diagnostic& a, const diagnostic& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  return check.problems;
}

bool has_errors(const std::vector<diagnostic>& problems) {
  return std::any_of(problems.begin(), problems.end(),
                     [](const diagnostic& d) { return d.kind == severity::error; });
}

}  // namespace document
