// The builder under random input: a title, a document and an encoding taken from one byte string.
// Whatever the bytes, building never crashes or hangs; a refused input says why; an accepted one
// gives a program file that reads back as what went in and that runs in the PC to its first key
// wait with the title row, the first page (as the painting rules give it) and the status row
// painted. The same bytes, taken as a program file, go
// to the reader of program files and to the PC's loader and CPU: a refusal says why, a run stops.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/builder.h"
#include "document/encoding.h"
#include "document/program_file.h"
#include "document/title_field.h"
#include "platform/pc/machine.h"
#include "tests/properties/view_model.h"
#include "viewer/viewer_layout.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Far more than the first full redraw of the largest document takes.
constexpr std::uint64_t first_wait_budget = 20'000'000;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_build: %s\n", what.c_str());
  std::abort();
}

void check_refusal(const char* what, const document::diagnostic& problem) {
  if (problem.message.empty()) fail(std::string(what) + " refused with an empty message");
  if (problem.line < 0 || (problem.line > 0 && problem.column < 1)) {
    fail(std::string(what) + " refused at an impossible place " + std::to_string(problem.line) +
         ":" + std::to_string(problem.column) + ": " + problem.message);
  }
}

// A drive folder of its own, so that the run could not touch anything else even if it tried.
struct scratch_drive {
  std::filesystem::path path;
  scratch_drive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "foliant-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("cannot make a drive folder");
    path = pattern;
  }
  ~scratch_drive() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

pc::machine& shared_machine() {
  static scratch_drive drive;
  static std::unique_ptr<pc::machine> machine = [] {
    pc::options options;
    options.drive = drive.path;
    options.printers = {(drive.path / "lpt1").string(), (drive.path / "lpt2").string(),
                        (drive.path / "lpt3").string()};
    options.instruction_budget = first_wait_budget;
    return std::make_unique<pc::machine>(options);
  }();
  return *machine;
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

void check_first_wait(const bytes& file, const document::title_field& field, const bytes& text) {
  pc::machine& m = shared_machine();
  try {
    m.load(file);
  } catch (const pc::load_error& error) {
    fail(std::string("the PC refuses a built program file: ") + error.what());
  }
  pc::run_result result = m.run();
  if (result.reason != pc::stop_reason::waiting)
    fail("the viewer does not reach its first key wait: " + result.message);
  if (m.stats().calls.count("int16.00") == 0)
    fail("the run stopped waiting without reading a key: " + result.message);
  std::string title(field.begin(), field.end());
  if (row_of(m, 0) != title) fail("the title row does not show the title field");
  std::string status = row_of(m, 24);
  if (status.substr(63, 16) != "Row=0001,Col=001")
    fail("the first status row reads \"" + status + "\"");
  if (m.cursor_row() != 24 || m.cursor_column() != 79)
    fail("the cursor is not at row 24, column 79");
  check_first_page(m, text);
}

// The input: byte 0 picks the encoding (bit 0) and how often the document bytes repeat (bits 1 to
// 7, times 64), so that short inputs reach the largest documents; byte 1 the title's length (mod
// 100, past the 80 a title may have); then the title and the document.
void check_input(std::span<const std::uint8_t> input) {
  if (input.size() < 2) return;
  auto encoding = input[0] & 1 ? document::text_encoding::cp437 : document::text_encoding::utf8;
  std::size_t repeats = input[0] >> 1 ? std::size_t(input[0] >> 1) * 64 : 1;
  std::size_t title_length = std::min<std::size_t>(input[1] % 100, input.size() - 2);
  auto title_source = input.subspan(2, title_length);
  auto once = input.subspan(2 + title_length);
  bytes text_source;
  for (std::size_t i = 0; i < repeats && text_source.size() < 0x12000; ++i)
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
  if (!result.built()) return;

  // What the builder should have made of the sources, to compare the file against.
  auto title = document::decode_title(title_source, encoding);
  auto text = document::decode_document(text_source, encoding);
  if (!title.errors.empty() || !text.errors.empty())
    fail("the builder built from undecodable sources");
  document::title_field field = document::make_title_field(title.bytes);
  const document::build_result& built = result;
  document::program_contents back;
  try {
    back = document::read_program_file(built.file);
  } catch (const document::not_our_program& error) {
    fail(std::string("a built program file does not read back: ") + error.what());
  }
  if (back.text != text.bytes) fail("the text read back differs from the text built");
  // The title comes back without the NUL bytes that centre it, which hides NULs at its own ends.
  bytes title_shown = title.bytes;
  while (!title_shown.empty() && title_shown.back() == 0) title_shown.pop_back();
  while (!title_shown.empty() && title_shown.front() == 0) title_shown.erase(title_shown.begin());
  if (back.title != title_shown) fail("the title read back differs from the title built");
  check_first_wait(built.file, field, text.bytes);
}

void check_as_program_file(std::span<const std::uint8_t> file) {
  try {
    document::inspect_program_file(file);
  } catch (const document::not_our_program& error) {
    if (std::string(error.what()).empty()) fail("a program file refused with an empty message");
  }
  static scratch_drive drive;
  pc::options options;
  options.drive = drive.path;
  options.printers = {(drive.path / "lpt1").string(), (drive.path / "lpt2").string(),
                      (drive.path / "lpt3").string()};
  options.instruction_budget = 20'000;
  static pc::machine m(options);
  try {
    m.load(file);
  } catch (const pc::load_error& error) {
    if (std::string(error.what()).empty())
      fail("the PC refused a program file with an empty message");
    return;
  }
  for (int round = 0; round < 3; ++round) {
    pc::run_result result = m.run();
    if (result.message.empty()) fail("a run of a random program stopped without a message");
    if (result.reason != pc::stop_reason::waiting) break;
    m.push_key(std::uint16_t(0x1C0D + round));
  }
}

}  // namespace

// Unicorn 2.0.1 does not free the code bitmap of a page written while its code runs when the
// instance is closed; that leak is the emulator's, not ours (see tests/unicorn.lsan). Weak,
// so that a definition elsewhere in the program takes its place.
extern "C" [[gnu::weak]] const char* __lsan_default_suppressions() {
  return "leak:tb_invalidate_phys_page_fast\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_input({data, size});
  check_as_program_file({data, size});
  return 0;
}
