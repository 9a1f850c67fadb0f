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

// Past this shown column nothing can come into view: Right stops at an offset of 1020 and the
// window is 80 columns wide.
constexpr int last_visible_column = 1100;

// A layout warning of one kind is given for this many lines; the rest are counted in one more.
constexpr int layout_lines_named = 10;

struct layout_warnings {
  int named = 0;
  int more = 0;
  int more_line = 0;
  int more_column = 0;
  std::string what_more;
};

std::string marker_text(std::uint8_t label) {
  return "\"~#" + (label >= 0x20 && label < 0x7F ? std::string(1, char(label)) : shown(label)) +
         "\"";
}

struct checker {
  std::span<const std::uint8_t> text;
  std::vector<diagnostic> problems;
  layout_warnings tabs, hidden_text;

  void add(severity kind, int line, std::size_t offset_in_line, std::string message) {
    problems.push_back({kind, line, int(offset_in_line) + 1, std::move(message)});
  }

  void add_layout(layout_warnings& kind, int line, std::size_t offset, std::string message) {
    if (kind.named++ < layout_lines_named) {
      add(severity::warning, line, offset, std::move(message));
    } else if (kind.more++ == 0) {
      kind.more_line = line;
      kind.more_column = int(offset) + 1;
    }
  }

  void add_layout_summaries() {
    for (auto* kind : {&tabs, &hidden_text}) {
      if (kind->more == 0) continue;
      problems.push_back({severity::warning, kind->more_line, kind->more_column,
                          std::to_string(kind->more) + " more " +
                              (kind->more == 1 ? "line " : "lines ") + kind->what_more +
                              " from here on"});
    }
  }

  // Tabs, text no view can show, and markers their key never reaches first.
  void check_layout(std::span<const std::uint8_t> body, int line) {
    int tab_count = 0;
    std::size_t first_tab = 0;
    bool hidden_named = false;
    int column = 0;  // shown columns before the item, from 0
    std::size_t first_marker[256];
    bool seen[256] = {};
    for_each_markup_item(body, [&](const markup_item& item) {
      if (item.kind == item_kind::character && item.value == 0x09 && tab_count++ == 0) {
        first_tab = item.offset;
      }
      bool blank = item.kind == item_kind::character &&
                   (item.value == 0x20 || item.value == 0x00 || item.value == 0xFF);
      if (item.columns() > 0 && column >= last_visible_column && !blank && !hidden_named) {
        hidden_named = true;
        add_layout(hidden_text, line, item.offset,
                   "text past column " + std::to_string(last_visible_column) +
                       " can never be seen: Right shifts the view by at most 1020 columns, so it "
                       "shows up to column " +
                       std::to_string(last_visible_column) + "; break the line");
      }
      if (item.kind == item_kind::label_marker) {
        int key = label_function_key(item.value);
        bool forbidden = item.value == tilde || item.value == 0x0D || item.value == 0x0A;
        if (key == 0 && !forbidden) {
          add(severity::warning, line, item.offset,
              "no key reaches the label marker " + marker_text(item.value) +
                  ": F1 to F9 look for the label characters 1 to 9 and F10 for 0");
        } else if (seen[item.value]) {
          add(severity::warning, line, item.offset,
              "F" + std::to_string(key) + " never reaches the label marker " +
                  marker_text(item.value) + " first: the marker at " + std::to_string(line) + ':' +
                  std::to_string(first_marker[item.value] + 1) +
                  ", earlier in the same line, always wins; give this one another label "
                  "character or move it to a line of its own");
        } else {
          seen[item.value] = true;
          first_marker[item.value] = item.offset;
        }
      }
      column += item.columns();
    });
    if (tab_count > 0) {
      add_layout(tabs, line, first_tab,
                 std::string(tab_count == 1 ? "a TAB" : std::to_string(tab_count) + " TABs") +
                     " (0x09) in this line " + (tab_count == 1 ? "shows" : "show") +
                     " as the \u25CB glyph, not as blanks; build with --tabs N to expand tabs "
                     "to stops N columns apart");
    }
  }

  void check_markup(std::span<const std::uint8_t> body, int line) {
    check_layout(body, line);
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
  checker check{text, {}, {}, {}};
  check.tabs.what_more = "hold TABs";
  check.hidden_text.what_more = "hold text past column " + std::to_string(last_visible_column);
  check.check_lines();
  check.check_size();
  check.add_layout_summaries();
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
