// Reading the deliverables' sources by the markup rules: a tilde followed by a tilde is an escaped
// tilde, by a number sign a label marker with the byte after it, by two hex digits a colour code.
#include "tests/deliverables/document_source.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "tests/deliverables/deliverable_run.h"

namespace deliverables_test {
namespace {

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) throw std::runtime_error("last line has no line end");
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// One UTF-8 character from s at i; i moves past it.
char32_t next_character(const std::string& s, std::size_t& i) {
  unsigned char b = s[i++];
  if (b < 0x80) return b;
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t c = b & (0x3F >> more);
  while (more-- > 0 && i < s.size()) c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return c;
}

}  // namespace

document_source read_source(const std::string& name) {
  // The document as the program file holds it, extracted beside it by the build: the guides'
  // Markdown sources are laid out by foliant build.
  std::filesystem::path folder = std::filesystem::path(DELIVERABLES_BINARY_DIR) / name;
  document_source source;
  source.title = file_bytes(folder / "title.txt");
  if (!source.title.empty() && source.title.back() == '\n') source.title.pop_back();
  source.raw = file_bytes(folder / "document.txt");
  source.lines = split_lines(source.raw);
  return source;
}

std::vector<label_marker> markers_of(const std::vector<std::string>& lines) {
  std::vector<label_marker> found;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      if (line[i] != '~') continue;
      if (line[i + 1] == '~') {
        ++i;
      } else if (line[i + 1] == '#' && i + 2 < line.size()) {
        found.push_back({int(n), line[i + 2]});
        i += 2;
      } else if (hex_digit(line[i + 1]) && i + 2 < line.size() && hex_digit(line[i + 2])) {
        i += 2;
      }
    }
  }
  return found;
}

std::vector<std::string> colour_codes_of(const std::string& line) {
  std::vector<std::string> codes;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] != '~') continue;
    if (line[i + 1] == '~' || line[i + 1] == '#') {
      i += 2;
    } else if (hex_digit(line[i + 1]) && i + 2 < line.size() && hex_digit(line[i + 2])) {
      codes.push_back(line.substr(i + 1, 2));
      i += 2;
    }
  }
  return codes;
}

std::string shown_text(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '~' && i + 1 < line.size()) {
      char n = line[i + 1];
      if (n == '~') {
        out += '~';
        i += 2;
        continue;
      }
      if (n == '#') {
        i += 3;
        continue;
      }
      if (hex_digit(n)) {
        i += (i + 2 < line.size() && hex_digit(line[i + 2])) ? 3 : 1;
        continue;
      }
    }
    auto byte = cp437::from_unicode(next_character(line, i));
    if (!byte) throw std::runtime_error("a character with no code page 437 byte");
    cp437::append_utf8(out, cp437::glyph(*byte));
  }
  std::size_t end = out.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

std::string code_page_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    for (std::size_t i = 0; i < line.size();) {
      char32_t c = next_character(line, i);
      auto byte = cp437::from_unicode(c);
      if (!byte) throw std::runtime_error("a character with no code page 437 byte");
      text += char(*byte);
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace deliverables_test
