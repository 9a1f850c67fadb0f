// Markdown to program file in-process, as foliant build does for a .md source, timed against the
// plain path on the same input.
#include "bench/markdown_timing.h"

#include <algorithm>
#include <span>
#include <string>

#include "authoring/markdown_document.h"
#include "bench/wall_clock.h"
#include "document/build_error.h"
#include "document/encoding.h"
#include "document/program_file.h"
#include "document/validation.h"
#include "host_io/input_files.h"

namespace bench {
namespace {

constexpr std::size_t manual_size = 60000;

nlohmann::json timed(double value, std::size_t samples) {
  return {{"value", value}, {"unit", "ms"}, {"samples", samples}};
}

// The companion's front matter once, then its body again and again up to 60 000 bytes, cut at a
// part heading past that size, so every part keeps its labels.
std::string sixty_kb_manual(const std::filesystem::path& source_root) {
  auto bytes = host_io::read_whole_file(source_root / "deliverables/companion/document.md");
  std::string source(bytes.begin(), bytes.end());
  std::size_t body = source.find("\n---\n", 4) + 5;
  std::string manual = source;
  while (manual.size() < 2 * manual_size) manual += "\n" + source.substr(body);
  return manual.substr(0, manual.find("\n# ", manual_size) + 1);
}

// Decoding, validation and, when the text fits the segment, the program file.
std::size_t build_plain(std::span<const std::uint8_t> source, bool& fits) {
  auto text = document::decode_document(source, document::text_encoding::utf8);
  if (!text.errors.empty()) throw std::runtime_error("the text does not decode");
  auto problems = document::validate_document(text.bytes);
  fits = !document::has_errors(problems);
  if (!fits) return text.bytes.size();
  const std::string title = "A sixty-kilobyte manual";
  std::vector<std::uint8_t> title_bytes(title.begin(), title.end());
  return document::build_program_file(title_bytes, text.bytes).size();
}

}  // namespace

std::vector<row> markdown_rows(const std::filesystem::path& source_root, int samples) {
  const char* markdown_label = "build a 60 KB Markdown manual in-process";
  const char* plain_label = "the same bytes built as a plain document";
  std::string manual;
  try {
    manual = sixty_kb_manual(source_root);
  } catch (const std::exception& error) {
    return {{"build_60kb_markdown", markdown_label, nullptr, error.what()},
            {"build_60kb_markdown_as_text", plain_label, nullptr, error.what()}};
  }
  std::vector<double> markdown_ms, plain_ms;
  std::size_t text_bytes = 0, lines = 0;
  bool markdown_fits = false, plain_fits = false;
  try {
    for (int i = 0; i < samples; ++i) {
      auto started = wall_clock::now();
      auto converted = authoring::convert_markdown(manual, {});
      if (!converted.ok()) throw std::runtime_error(converted.problems.front().message);
      build_plain(
          {reinterpret_cast<const std::uint8_t*>(converted.text.data()), converted.text.size()},
          markdown_fits);
      markdown_ms.push_back(milliseconds(wall_clock::now() - started));
      text_bytes = converted.text.size();
      lines = std::count(converted.text.begin(), converted.text.end(), '\n');

      started = wall_clock::now();
      build_plain({reinterpret_cast<const std::uint8_t*>(manual.data()), manual.size()},
                  plain_fits);
      plain_ms.push_back(milliseconds(wall_clock::now() - started));
    }
  } catch (const std::exception& error) {
    return {{"build_60kb_markdown", markdown_label, nullptr, error.what()},
            {"build_60kb_markdown_as_text", plain_label, nullptr, error.what()}};
  }
  auto ending = [](bool fits) {
    return fits ? ", then the program file" : "; too large for the segment, so no program file";
  };
  return {{"build_60kb_markdown", markdown_label, timed(median(markdown_ms), markdown_ms.size()),
           std::to_string(manual.size()) + " bytes of the companion's Markdown: parse, layout " +
               "into " + std::to_string(lines) + " lines (" + std::to_string(text_bytes) +
               " bytes), decode and validation" + ending(markdown_fits)},
          {"build_60kb_markdown_as_text", plain_label, timed(median(plain_ms), plain_ms.size()),
           "decode and validation" + std::string(ending(plain_fits))}};
}

}  // namespace bench
