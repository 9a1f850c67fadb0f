// Reading the deliverables' sources by the document library's own markup reader, on each line's
// code page 437 bytes.
#include "tests/deliverables/document_source.h"

#include <filesystem>
#include <stdexcept>

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "document/encoding.h"
#include "document/markup.h"
#include "tests/deliverables/deliverable_run.h"

namespace deliverables_test {
namespace {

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

// A source line (UTF-8) as the code page 437 bytes the program file holds.
std::vector<std::uint8_t> line_bytes(const std::string& line) {
  auto decoded =
      document::decode_title({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()},
                             document::text_encoding::utf8);
  if (!decoded.errors.empty()) throw std::runtime_error(decoded.errors.front().message);
  return decoded.bytes;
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
    document::for_each_markup_item(line_bytes(lines[n]), [&](const document::markup_item& item) {
      if (item.kind == document::item_kind::label_marker)
        found.push_back({int(n), char(item.value)});
    });
  }
  return found;
}

std::vector<std::string> colour_codes_of(const std::string& line) {
  std::vector<std::string> codes;
  auto bytes = line_bytes(line);
  document::for_each_markup_item(bytes, [&](const document::markup_item& item) {
    if (item.kind == document::item_kind::colour_code)
      codes.emplace_back(bytes.begin() + item.offset + 1, bytes.begin() + item.offset + 3);
  });
  return codes;
}

std::string shown_text(const std::string& line) {
  std::string out;
  document::for_each_markup_item(line_bytes(line), [&](const document::markup_item& item) {
    if (item.columns() == 1) cp437::append_utf8(out, cp437::glyph(item.value));
  });
  std::size_t end = out.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

std::string code_page_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    auto bytes = line_bytes(line);
    text.append(bytes.begin(), bytes.end());
    text += "\r\n";
  }
  return text;
}

}  // namespace deliverables_test
