// Markdown to program file in-process, as foliant build does for a .md source, timed against the
// plain path on the same input.
#include "bench/markdown_timing.h"

#include <sys/wait.h>

#include <algorithm>
#include <span>
#include <string>

#include "authoring/markdown_document.h"
#include "bench/host_timing.h"
#include "bench/wall_clock.h"
#include "document/build_error.h"
#include "document/encoding.h"
#include "document/program_file.h"
#include "document/validation.h"
#include "host_io/input_files.h"

namespace bench {
namespace {

constexpr std::size_t manual_size = 34000;

nlohmann::json timed(double value, std::size_t samples) {
  return {{"value", value}, {"unit", "ms"}, {"samples", samples}};
}

// The companion's front matter once, then its body again and again up to 40 000 bytes, cut at a
// part heading past that size, so every part keeps its labels.
std::string forty_kb_manual(const std::filesystem::path& source_root) {
  auto bytes = host_io::read_whole_file(source_root / "deliverables/companion/document.md");
  std::string source(bytes.begin(), bytes.end());
  std::size_t body = source.find("\n---\n", 4) + 5;
  std::string manual = source;
  while (manual.size() < 2 * manual_size) manual += "\n" + source.substr(body);
  return manual.substr(0, manual.find("\n# ", manual_size) + 1);
}

// Decoding, validation and, when the text fits the segment, the program file. The Markdown layer
// hands over code page 437 bytes; a plain source is UTF-8.
std::size_t build_plain(std::span<const std::uint8_t> source, document::text_encoding encoding,
                        bool& fits) {
  auto text = document::decode_document(source, encoding);
  if (!text.errors.empty()) throw std::runtime_error("the text does not decode");
  auto problems = document::validate_document(text.bytes);
  fits = !document::has_errors(problems);
  if (!fits) return text.bytes.size();
  const std::string title = "A sixty-kilobyte manual";
  std::vector<std::uint8_t> title_bytes(title.begin(), title.end());
  return document::build_program_file(title_bytes, text.bytes).size();
}

// Both builds of one source in turn, sample for sample.
struct paired_builds {
  std::vector<double> markdown_ms, plain_ms;
  std::size_t text_bytes = 0, lines = 0;
  bool markdown_fits = false, plain_fits = false;
};

paired_builds build_both_ways(const std::string& source, int samples) {
  paired_builds p;
  for (int i = 0; i < samples; ++i) {
    auto started = wall_clock::now();
    auto converted = authoring::convert_markdown(source, {});
    if (!converted.ok()) throw std::runtime_error(converted.problems.front().message);
    build_plain(
        {reinterpret_cast<const std::uint8_t*>(converted.text.data()), converted.text.size()},
        document::text_encoding::cp437, p.markdown_fits);
    p.markdown_ms.push_back(milliseconds(wall_clock::now() - started));
    p.text_bytes = converted.text.size();
    p.lines = std::count(converted.text.begin(), converted.text.end(), '\n');

    started = wall_clock::now();
    build_plain({reinterpret_cast<const std::uint8_t*>(source.data()), source.size()},
                document::text_encoding::utf8, p.plain_fits);
    p.plain_ms.push_back(milliseconds(wall_clock::now() - started));
  }
  return p;
}

const char* ending(bool fits) {
  return fits ? ", then the program file" : "; too large for the segment, so no program file";
}

std::vector<row> manual_rows(const std::filesystem::path& source_root, int samples) {
  const char* markdown_label = "build a 40 KB Markdown manual in-process";
  const char* plain_label = "the same bytes built as a plain document";
  try {
    std::string manual = forty_kb_manual(source_root);
    paired_builds p = build_both_ways(manual, samples);
    return {
        {"build_40kb_markdown", markdown_label, timed(median(p.markdown_ms), p.markdown_ms.size()),
         std::to_string(manual.size()) + " bytes of the companion's Markdown: parse, layout " +
             "into " + std::to_string(p.lines) + " lines (" + std::to_string(p.text_bytes) +
             " bytes), decode and validation" + ending(p.markdown_fits)},
        {"build_40kb_markdown_as_text", plain_label, timed(median(p.plain_ms), p.plain_ms.size()),
         "decode and validation" + std::string(ending(p.plain_fits))}};
  } catch (const std::exception& error) {
    return {{"build_40kb_markdown", markdown_label, nullptr, error.what()},
            {"build_40kb_markdown_as_text", plain_label, nullptr, error.what()}};
  }
}

// foliant build of the guide's Markdown source, and of the same bytes as a plain document, as
// processes in turn, and the ratio of the two medians.
std::vector<row> guide_rows(const std::filesystem::path& source_root, const build_processes& how,
                            int samples) {
  const char* markdown_label = "foliant build, the guide's Markdown";
  const char* plain_label = "foliant build, the same bytes as plain text";
  const char* ratio_label = "the guide, Markdown build over plain build";
  auto unavailable = [&](const std::string& why) {
    return std::vector<row>{{"build_guide_markdown", markdown_label, nullptr, why},
                            {"build_guide_as_text", plain_label, nullptr, why},
                            {"markdown_over_plain_guide", ratio_label, nullptr, why}};
  };
  if (!how.foliant) return unavailable(how.foliant_problem);
  std::filesystem::path markdown = source_root / "deliverables/guide/document.md";
  std::filesystem::path plain = how.scratch / "guide-source.txt";
  std::filesystem::path built = how.scratch / "GUIDE-BUILD.EXE";
  try {
    auto bytes = host_io::read_whole_file(markdown);
    host_io::write_file_atomically(plain, bytes);
  } catch (const std::exception& error) {
    return unavailable(error.what());
  }
  std::vector<double> markdown_ms, plain_ms;
  for (int i = 0; i < samples; ++i) {
    for (bool as_markdown : {true, false}) {
      auto sample = run_process({how.foliant->string(), "build", "--title", "Guide",
                                 (as_markdown ? markdown : plain).string(), "-o", built.string()});
      if (!sample || !WIFEXITED(sample->status) || WEXITSTATUS(sample->status) != 0)
        return unavailable(std::string("foliant build of the guide's ") +
                           (as_markdown ? "Markdown" : "text") + " failed");
      (as_markdown ? markdown_ms : plain_ms).push_back(sample->ms);
    }
  }
  double m = median(markdown_ms), p = median(plain_ms);
  return {{"build_guide_markdown", markdown_label, timed(m, markdown_ms.size()),
           "deliverables/guide/document.md, process start to exit, the program file written"},
          {"build_guide_as_text", plain_label, timed(p, plain_ms.size()),
           "the same bytes in a .txt file: decode and validation, the program file written"},
          {"markdown_over_plain_guide",
           ratio_label,
           {{"value", m / p}, {"unit", "ratio"}, {"samples", plain_ms.size()}},
           "the two medians above, sampled in turn"}};
}

}  // namespace

std::vector<row> markdown_rows(const std::filesystem::path& source_root, const build_processes& how,
                               int samples) {
  std::vector<row> rows = manual_rows(source_root, samples);
  for (auto& r : guide_rows(source_root, how, samples)) rows.push_back(std::move(r));
  return rows;
}

}  // namespace bench
