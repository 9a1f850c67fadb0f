// Building a deliverable from its source folder, as foliant build does: title and document decoded
// from UTF-8 into code page 437, the document validated, then the program file assembled.
#include "bench/deliverable_sources.h"

#include "authoring/markdown_document.h"
#include "document/build_error.h"
#include "document/encoding.h"
#include "document/program_file.h"
#include "document/validation.h"
#include "host_io/input_files.h"

namespace bench {
namespace {

std::vector<std::uint8_t> without_final_line_end(std::vector<std::uint8_t> bytes) {
  if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  return bytes;
}

}  // namespace

deliverable_result build_deliverable(const std::filesystem::path& source_root,
                                     const std::string& name) {
  deliverable_result result{name, std::nullopt, {}};
  std::filesystem::path folder = source_root / "deliverables" / name;
  try {
    auto title = document::decode_title(
        without_final_line_end(host_io::read_whole_file(folder / "title.txt")),
        document::text_encoding::utf8);
    // The guides are Markdown, laid out first; the agreement is its document text.
    bool markdown = std::filesystem::exists(folder / "document.md");
    std::filesystem::path source = folder / (markdown ? "document.md" : "document.txt");
    auto source_bytes = host_io::read_whole_file(source);
    if (markdown) {
      auto converted = authoring::convert_markdown(
          {reinterpret_cast<const char*>(source_bytes.data()), source_bytes.size()}, {});
      if (!converted.ok()) {
        result.problem = source.string() + ": " + converted.problems.front().message;
        return result;
      }
      source_bytes.assign(converted.text.begin(), converted.text.end());
    }
    auto text = document::decode_document(
        source_bytes, markdown ? document::text_encoding::cp437 : document::text_encoding::utf8);
    if (!title.errors.empty() || !text.errors.empty()) {
      result.problem = source.string() + ": does not decode as UTF-8 in code page 437";
      return result;
    }
    if (document::has_errors(document::validate_document(text.bytes))) {
      result.problem = source.string() + ": breaks a document rule (see foliant build)";
      return result;
    }
    deliverable built{name, text.bytes, document::build_program_file(title.bytes, text.bytes)};
    result.built = std::move(built);
  } catch (const host_io::file_error& error) {
    result.problem = error.what();
  } catch (const document::build_error& error) {
    result.problem = folder.string() + ": " + error.what();
  }
  return result;
}

}  // namespace bench
