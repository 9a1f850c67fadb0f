// The checks the fuzz targets share.
#include "tests/fuzz/fuzz_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "document/builder.h"
#include "document/encoding.h"
#include "document/program_file.h"
#include "document/title_field.h"
#include "document/validation.h"
#include "platform/pc/machine.h"
#include "tests/properties/view_model.h"
#include "tests/support/viewer_facts.h"

namespace fuzz {

void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

void check_refusal(const char* what, const document::diagnostic& problem) {
  if (problem.message.empty()) fail(std::string(what) + " refused with an empty message");
  if (problem.line < 0 || (problem.line > 0 && problem.column < 1)) {
    fail(std::string(what) + " refused at an impossible place " + std::to_string(problem.line) +
         ":" + std::to_string(problem.column) + ": " + problem.message);
  }
}

namespace {

// How many copies of a text to repeat are worth building: all that were asked for a text whose
// two copies draw no diagnostic, else only so many that the whole draws about `many`; every copy
// would add as many diagnostics again, show nothing new, and make the run mostly diagnostics.
std::size_t copies_worth_building(std::span<const std::uint8_t> once,
                                  document::text_encoding encoding, std::size_t repeats) {
  constexpr std::size_t many = 64;
  if (repeats <= 2) return repeats;
  bytes twice(once.begin(), once.end());
  twice.insert(twice.end(), once.begin(), once.end());
  auto decoded = document::decode_document(twice, encoding);
  std::size_t found = decoded.errors.size() + document::validate_document(decoded.bytes).size();
  if (found == 0) return repeats;
  return std::min(repeats, std::max<std::size_t>(2, 2 * many / found));
}

std::string row_of(const pc::machine& m, int row) {
  std::string text;
  for (int column = 0; column < pc::screen_columns; ++column)
    text += char(m.memory()[pc::screen_address + 2 * (row * pc::screen_columns + column)]);
  return text;
}

void check_first_page(const pc::machine& m, const bytes& text) {
  std::string all(text.begin(), text.end());
  std::vector<std::string> bodies;
  for (std::size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    bodies.push_back(all.substr(start, end - start));
  properties::view_model model(bodies, all);
  const auto& window = model.text_window();
  for (int row = 1; row <= properties::view_model::window_rows; ++row) {
    for (int column = 0; column < properties::view_model::columns; ++column) {
      std::uint32_t at = pc::screen_address + 2 * (row * pc::screen_columns + column);
      const auto& want = window[std::size_t(row - 1)][std::size_t(column)];
      if (m.memory()[at] != want.character || m.memory()[at + 1] != want.attribute)
        fail("row " + std::to_string(row) + ", column " + std::to_string(column) +
             " of the first page differs from what the painting rules give");
    }
  }
}

}  // namespace

void check_first_wait(pc::machine& m, const accepted_document& built) {
  try {
    m.load(built.file);
  } catch (const pc::load_error& error) {
    fail(std::string("the PC refuses a built program file: ") + error.what());
  }
  pc::run_result result = m.run();
  if (result.reason != pc::stop_reason::waiting)
    fail("the viewer does not reach its first key wait: " + result.message);
  if (m.stats().calls.count("int16.00") == 0)
    fail("the run stopped waiting without reading a key: " + result.message);
  std::string title(built.field.begin(), built.field.end());
  if (row_of(m, 0) != title) fail("the title row does not show the title field");
  std::string status = row_of(m, 24);
  if (status != test_support::status_row(1, 1))
    fail("the first status row reads \"" + status + "\"");
  if (m.cursor_row() != 24 || m.cursor_column() != 79)
    fail("the cursor is not at row 24, column 79");
  check_first_page(m, built.text);
}

std::optional<accepted_document> build_from_input(std::span<const std::uint8_t> input) {
  if (input.size() < 2) return std::nullopt;
  auto encoding = input[0] & 1 ? document::text_encoding::cp437 : document::text_encoding::utf8;
  bool repeated = input[0] >= repeated_mark;
  std::size_t header = repeated ? 4 : 2;
  if (input.size() < header) return std::nullopt;
  std::size_t repeats = repeated ? std::max<std::size_t>(1, input[1] | input[2] << 8) : 1;
  std::size_t title_length = std::min<std::size_t>(input[header - 1] % 100, input.size() - header);
  auto title_source = input.subspan(header, title_length);
  auto once = input.subspan(header + title_length);
  repeats = copies_worth_building(once, encoding, repeats);
  std::size_t cut = input[0] >= large_mark ? large_cut : small_cut;
  bytes text_source;
  for (std::size_t i = 0; i < repeats && text_source.size() < cut; ++i)
    text_source.insert(text_source.end(), once.begin(), once.end());

  auto result = document::build_program(title_source, text_source, encoding);
  bool refused = false;
  for (const auto& [input, problem] : result.diagnostics) {
    check_refusal(input == document::build_input::title      ? "the title"
                  : input == document::build_input::document ? "the document"
                                                             : "the program file",
                  problem);
    refused = refused || problem.kind == document::severity::error;
  }
  if (refused != !result.built()) fail("the builder's errors and its program file disagree");
  if (!result.built()) return std::nullopt;

  // What the builder should have made of the sources, to compare the file against.
  auto title = document::decode_title(title_source, encoding);
  auto text = document::decode_document(text_source, encoding);
  if (!title.errors.empty() || !text.errors.empty())
    fail("the builder built from undecodable sources");
  document::title_field field = document::make_title_field(title.bytes);
  document::program_contents back;
  try {
    back = document::read_program_file(result.file);
  } catch (const document::not_our_program& error) {
    fail(std::string("a built program file does not read back: ") + error.what());
  }
  if (back.text != text.bytes) fail("the text read back differs from the text built");
  // The title comes back without the NUL bytes that centre it, which hides NULs at its own ends.
  bytes title_shown = title.bytes;
  while (!title_shown.empty() && title_shown.back() == 0) title_shown.pop_back();
  while (!title_shown.empty() && title_shown.front() == 0) title_shown.erase(title_shown.begin());
  if (back.title != title_shown) fail("the title read back differs from the title built");
  return accepted_document{std::move(result.file), field, std::move(text.bytes)};
}

void check_program_file_reader(std::span<const std::uint8_t> file) {
  try {
    document::inspect_program_file(file);
  } catch (const document::not_our_program& error) {
    if (std::string(error.what()).empty()) fail("a program file refused with an empty message");
    return;
  }
  try {
    document::read_program_file(file);
  } catch (const document::not_our_program& error) {
    fail(std::string("inspection takes a program file that reading refuses: ") + error.what());
  }
}

}  // namespace fuzz
