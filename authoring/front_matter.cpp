// Reading the front matter's lines into settings.
#include "authoring/front_matter.h"

#include <array>
#include <charconv>
#include <utility>

#include "authoring/transliteration.h"
#include "authoring/utf8.h"

namespace authoring {
namespace {

// Returns a view into the same characters, which read_front_matter relies on to work out columns
// from pointers. A carriage return is dropped at the end only, so files with Windows line ends
// read the same.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Blanks around the dashes are allowed, but a fourth dash or any other text makes it an ordinary
// line.
bool is_fence(std::string_view line) { return trimmed(line) == "---"; }

// Skips UTF-8 continuation bytes, those of the form 10xxxxxx, so "é" counts once though it takes
// two bytes. Columns in messages are therefore characters, not bytes.
int characters_in(std::string_view utf8) {
  int n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Writes values straight into the settings it was given and collects problems with their place.
// The caller sets line and value_quoted before each entry, since the setters and messages read
// them. A value that fails its check leaves the setting as it was.
struct reader {
  reader(settings& values, std::vector<document::diagnostic>& problems)
      : values(values), problems(problems) {}

  settings& values;
  std::vector<document::diagnostic>& problems;
  int line = 0;
  int shape_line = 0, shape_column = 0;  // the last width or margin, for the check of both

  source_place title_place, footer_place;  // where their text starts, inside any quotes
  bool value_quoted = false;

  void error(int column, std::string message) {
    problems.push_back({document::severity::error, line, column, std::move(message)});
  }
  void warn(int column, std::string message) {
    problems.push_back({document::severity::warning, line, column, std::move(message)});
  }

  // A quoted value loses its quotes; \" and \\ inside stand for " and \.
  std::string unquoted(std::string_view value) {
    // Text without a quote at both ends comes back unchanged, and the size check keeps a lone
    // quote from counting as both.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
      // A backslash is dropped and the character after it kept, unless that character is the
      // closing quote: there the backslash stands for itself, so the loop never runs onto the
      // quote.
      if (value[i] == '\\' && i + 2 < value.size()) ++i;
      out += value[i];
    }
    return out;
  }

  // The whole value must be the number: "40x", "+40", an empty value and one too large for int all
  // fail. The result goes to out only after the range check.
  bool number(std::string_view value, int low, int high, int& out, int column,
              std::string_view key) {
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < low || n > high) {
      error(column, std::string(key) + " must be a number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not \"" + std::string(value) + "\"");
      return false;
    }
    out = n;
    return true;
  }

  // The words are matched exactly, so "True" is an error. The comma expressions store the value
  // and then return true.
  bool flag(std::string_view value, bool& out, int column, std::string_view key) {
    if (value == "true" || value == "yes") return out = true, true;
    if (value == "false" || value == "no") return out = false, true;
    error(column, std::string(key) + " must be true or false, not \"" + std::string(value) + "\"");
    return false;
  }

  bool attribute(std::string_view value, std::uint8_t& out, int column, std::string_view key) {
    auto hex = [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    // With exactly two hex digits ensured here, stoi can't throw and its result fits eight bits:
    // "0E" gives 14.
    if (value.size() != 2 || !hex(value[0]) || !hex(value[1])) {
      error(column, std::string(key) +
                        " must be a PC attribute as two hex digits, such as 0E, "
                        "not \"" +
                        std::string(value) + "\"");
      return false;
    }
    out = std::uint8_t(std::stoi(std::string(value), nullptr, 16));
    return true;
  }

  bool character(std::string_view value, char32_t& out, int column, std::string_view key) {
    std::vector<char32_t> chars;
    // Counts characters after decoding, not bytes: "─" is three bytes long but one character. The
    // code page test comes last because it needs chars[0] to exist.
    if (!decode_utf8(value, chars) || chars.size() != 1 || !in_code_page(chars[0])) {
      error(column, std::string(key) + " must be one character of code page 437, not \"" +
                        std::string(value) + "\"");
      return false;
    }
    out = chars[0];
    return true;
  }

  void set_title(std::string_view, const std::string& value, int column) {
    values.title = value;
    // The column is that of the value, and an opening quote moves the text one further: a quoted
    // title whose value starts at column 8 has its text at column 9.
    title_place = {line, column + value_quoted};
  }
  void set_width(std::string_view key, const std::string& value, int column) {
    number(value, 20, 78, values.width, column, key);
    // Recorded even when the number is refused. The later of width and margin overwrites the
    // earlier, so a message about their sum points at the last one given.
    shape_line = line, shape_column = column;
  }
  void set_margin(std::string_view key, const std::string& value, int column) {
    number(value, 0, 40, values.margin, column, key);
    shape_line = line, shape_column = column;
  }
  void set_justify(std::string_view key, const std::string& value, int column) {
    flag(value, values.justify, column, key);
  }
  void set_transliterate(std::string_view key, const std::string& value, int column) {
    flag(value, values.transliterate, column, key);
  }
  void set_footer(std::string_view, const std::string& value, int column) {
    values.footer = value;
    footer_place = {line, column + value_quoted};
  }
  void set_leading(std::string_view key, const std::string& value, int column) {
    // Read into a local first, so values.leading is assigned only when the value is valid.
    std::uint8_t a = 0;
    if (attribute(value, a, column, key)) values.leading = a;
  }
  void set_part_rule(std::string_view key, const std::string& value, int column) {
    character(value, values.part_rule, column, key);
  }
  void set_heading_rule(std::string_view key, const std::string& value, int column) {
    character(value, values.heading_rule, column, key);
  }
  void set_bullet(std::string_view key, const std::string& value, int column) {
    character(value, values.bullet, column, key);
  }
  void set_last_page(std::string_view, const std::string& value, int column) {
    if (value == "top" || value == "bottom")
      values.last_page_at_bottom = value == "bottom";
    else
      error(column, "last_page must be top or bottom, not \"" + value + "\"");
  }
  void set_links(std::string_view, const std::string& value, int column) {
    if (value == "notes" || value == "inline" || value == "none")
      values.links = value == "notes"    ? link_addresses::notes
                     : value == "inline" ? link_addresses::in_line
                                         : link_addresses::none;
    else
      error(column, "links must be notes, inline or none, not \"" + value + "\"");
  }

  // Returns false for a key that is no setting.
  bool entry(std::string_view key, std::string_view raw_value, int column);

  void style(std::string_view name, std::string_view value, int column) {
    // The pointer leads into values.colours, so attribute writes the style in place. An unknown
    // name only warns, while a bad value for a known style is an error.
    std::uint8_t* field = style_named(values.colours, name);
    if (!field) {
      warn(1,
           "unknown style \"" + std::string(name) + "\" ignored; the styles are " + style_names());
      return;
    }
    attribute(unquoted(value), *field, column, name);
  }
};

using setter = void (reader::*)(std::string_view key, const std::string& value, int column);

// Every key, in the order the README lists them; "styles" opens the indented style lines.
constexpr std::array<std::pair<std::string_view, setter>, 12> key_table = {{
    {"title", &reader::set_title},
    {"width", &reader::set_width},
    {"margin", &reader::set_margin},
    {"justify", &reader::set_justify},
    {"footer", &reader::set_footer},
    {"leading", &reader::set_leading},
    {"transliterate", &reader::set_transliterate},
    {"part_rule", &reader::set_part_rule},
    {"heading_rule", &reader::set_heading_rule},
    {"bullet", &reader::set_bullet},
    {"last_page", &reader::set_last_page},
    {"links", &reader::set_links},
}};

// Kept out of key_table because it has no setter: read_front_matter handles it before calling
// entry, and front_matter_keys adds it to the list.
constexpr std::string_view styles_key = "styles";

std::string key_list() {
  std::string list;
  for (auto key : front_matter_keys()) list += (list.empty() ? "" : ", ") + std::string(key);
  return list;
}

// The result tells whether the key is known, not whether its value was good. A bad width still
// returns true, so indented lines after it are not skipped as part of an unknown key.
bool reader::entry(std::string_view key, std::string_view raw_value, int column) {
  for (auto [name, set] : key_table) {
    if (name != key) continue;
    (this->*set)(key, unquoted(raw_value), column);
    return true;
  }
  warn(1,
       "unknown front matter key \"" + std::string(key) + "\" ignored; the keys are " + key_list());
  return false;
}

}  // namespace

std::vector<std::string_view> front_matter_keys() {
  std::vector<std::string_view> keys;
  for (auto [name, set] : key_table) keys.push_back(name);
  keys.push_back(styles_key);
  return keys;
}

front_matter read_front_matter(std::string_view source) {
  front_matter result;
  // The body starts as a full copy, so a source with no front matter, or with one that is never
  // closed, is returned unchanged.
  result.body = std::string(source);
  std::vector<std::string_view> lines;
  // Running while from equals the size gives an empty source one empty line, and a source that
  // ends in a line end a last empty line, so lines[0] exists. The lines are views into source.
  for (std::size_t from = 0; from <= source.size();) {
    std::size_t end = source.find('\n', from);
    if (end == std::string_view::npos) end = source.size();
    lines.push_back(source.substr(from, end - from));
    from = end + 1;
  }
  if (lines.empty() || !is_fence(lines[0])) return result;
  std::size_t close = 1;
  while (close < lines.size() && !is_fence(lines[close])) ++close;
  if (close == lines.size()) {
    result.problems.push_back({document::severity::error, 1, 1,
                               "the front matter opened here has no closing \"---\" line"});
    return result;
  }
  reader read(result.values, result.problems);

  bool in_styles = false;
  bool in_unknown = false;  // the indented lines of an unknown key belong to it
  for (std::size_t n = 1; n < close; ++n) {
    read.line = int(n) + 1;
    std::string_view line = lines[n];
    std::string_view content = trimmed(line);
    // Blank lines and comments are skipped before any state changes, so they can stand among the
    // styles without ending them. A # counts only at the start, so a value may contain one.
    if (content.empty() || content.front() == '#') continue;
    // Reading line.front() is valid because content, a part of line, is known not to be empty.
    bool indented = line.front() == ' ' || line.front() == '\t';
    if (indented && in_unknown) continue;
    in_unknown = false;
    // Only the first colon divides the line: "title: Part 1: Basics" has the value "Part 1:
    // Basics".
    std::size_t colon = content.find(':');
    if (colon == std::string_view::npos) {
      read.warn(1, "a front matter line reads \"key: value\"; this one is ignored");
      continue;
    }
    std::string_view key = trimmed(content.substr(0, colon));
    std::string_view value = trimmed(content.substr(colon + 1));
    // The distance between the two views is the value's byte offset, later turned into a column
    // counted from 1: in "width: 90" the value is at byte 7, so column 8. An empty value has no
    // text to point at, so the end of the line is used.
    std::size_t value_at = value.empty() ? line.size() : std::size_t(value.data() - line.data());
    int column = characters_in(line.substr(0, value_at)) + 1;
    read.value_quoted = !value.empty() && value.front() == '"';
    // Indentation matters only below styles or an unknown key. Elsewhere an indented line falls
    // through and is read as an ordinary key.
    if (indented && in_styles) {
      read.style(key, value, column);
      continue;
    }
    // Any key line that isn't a style ends the styles, so this is set anew each time, before the
    // key is handled.
    in_styles = key == styles_key;
    if (in_styles && !value.empty())
      read.error(column,
                 "styles takes no value; give each style on an indented line below it, "
                 "such as \"  code: 0A\"");
    else if (!in_styles)
      in_unknown = !read.entry(key, value, column);
  }
  result.title_place = read.title_place;
  result.footer_place = read.footer_place;
  // Each value can be in range while the sum is not, such as margin 40 with width 60. The check
  // waits for the end of the loop because the two may come in either order, or only one may be
  // given.
  if (result.values.margin + result.values.width > 80) {
    read.line = read.shape_line;
    read.error(read.shape_column,
               "margin " + std::to_string(result.values.margin) + " and width " +
                   std::to_string(result.values.width) +
                   " reach past the screen's 80 columns; make them add up to 80 at most");
  }
  // Blank out the front matter, keeping its line ends.
  std::size_t end_of_front = 0;
  for (std::size_t n = 0; n <= close; ++n) end_of_front += lines[n].size() + 1;
  // The sum counts a line end for every line, but a closing fence at the very end of the source
  // may have none: "---", "title: A" and "---" add up to 17 for 16 bytes.
  end_of_front = std::min(end_of_front, result.body.size());
  // Each byte but the line ends becomes a blank, so the body keeps its length and the Markdown
  // below keeps its byte offsets too.
  for (std::size_t i = 0; i < end_of_front; ++i)
    if (result.body[i] != '\n') result.body[i] = ' ';
  return result;
}

}  // namespace authoring
