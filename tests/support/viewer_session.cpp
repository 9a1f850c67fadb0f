// The viewer test harness: building, loading and running a program file in the PC.
#include "tests/support/viewer_session.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "document/program_file.h"
#include "tests/support/pc_keys.h"
#include "viewer/viewer_layout.h"

namespace test_support {

namespace {

constexpr std::uint16_t image_start = viewer_layout::image_start;
constexpr std::size_t mz_header_size = 64;

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Every byte but CR and LF as a plain letter: the same line table, and nothing a rule refuses.
std::string plain_copy(std::string_view text) {
  std::string copy(text);
  for (char& c : copy)
    if (c != '\r' && c != '\n') c = 'x';
  return copy;
}

std::vector<std::uint8_t> build(const std::string& text, const session_options& options) {
  auto title = bytes_of(options.title);
  if (!options.raw_text) return document::build_program_file(title, bytes_of(text));
  std::string plain = plain_copy(text);
  std::vector<std::uint8_t> file = document::build_program_file(title, bytes_of(plain));
  std::size_t at = viewer_layout::text - image_start + mz_header_size;
  std::copy(text.begin(), text.end(), file.begin() + std::ptrdiff_t(at));
  return file;
}

}  // namespace

std::string lines(std::initializer_list<std::string_view> bodies) {
  std::string text;
  for (std::string_view body : bodies) {
    text += body;
    text += "\r\n";
  }
  return text;
}

std::string file_contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

viewer_session::viewer_session(std::string text, session_options options)
    : text_(std::move(text)), file_(build(text_, options)), drive_(root_ / "drive") {
  std::filesystem::create_directories(drive_);
  std::filesystem::create_directories(root_ / "printers");
  pc::options machine_options;
  machine_options.drive = drive_;
  for (int port = 1; port <= 3; ++port) machine_options.printers[port - 1] = printer(port).string();
  machine_ = std::make_unique<pc::machine>(machine_options);
  machine_->load(file_);

  // Any write into the title field or from the document header to the end of the line table.
  std::uint32_t title_from = linear(viewer_layout::title_text);
  std::uint32_t title_to = title_from + viewer_layout::title_size;
  std::uint32_t document_from = linear(viewer_layout::document_header);
  std::uint32_t document_to = linear(image_end());
  machine_->watch_writes([=, this](std::uint32_t address, std::uint32_t size) {
    bool in_title = address < title_to && address + size > title_from;
    bool in_document = address < document_to && address + size > document_from;
    if (in_title || in_document) {
      std::ostringstream what;
      what << "a write of " << size << " bytes at position 0x" << std::hex << (address - linear(0));
      image_writes_.push_back(what.str());
    }
  });
  last_ = machine_->run();
}

viewer_session::~viewer_session() = default;

const pc::run_result& viewer_session::press(std::initializer_list<std::uint16_t> keys) {
  return press(std::vector<std::uint16_t>(keys));
}

const pc::run_result& viewer_session::press(const std::vector<std::uint16_t>& keys) {
  for (std::uint16_t key : keys) machine_->push_key(key);
  last_ = machine_->run();
  return last_;
}

const pc::run_result& viewer_session::type(std::string_view typed) {
  return press(keys::typed_text(typed));
}

std::uint8_t viewer_session::character(int row, int column) const {
  return machine_->memory()[pc::screen_address + 2 * (row * pc::screen_columns + column)];
}

std::uint8_t viewer_session::attribute(int row, int column) const {
  return machine_->memory()[pc::screen_address + 2 * (row * pc::screen_columns + column) + 1];
}

std::string viewer_session::row_text(int row) const {
  std::string bytes;
  for (int column = 0; column < pc::screen_columns; ++column) bytes += char(character(row, column));
  return bytes;
}

std::string viewer_session::row_attributes(int row) const {
  std::string bytes;
  for (int column = 0; column < pc::screen_columns; ++column) bytes += char(attribute(row, column));
  return bytes;
}

int viewer_session::cursor_row() const { return machine_->cursor_row(); }
int viewer_session::cursor_column() const { return machine_->cursor_column(); }

std::uint32_t viewer_session::linear(std::uint16_t position) const {
  return std::uint32_t(machine_->psp_segment()) * 16 + position;
}

std::uint8_t viewer_session::byte_at(std::uint16_t position) const {
  return machine_->memory()[linear(position)];
}

std::uint16_t viewer_session::word_at(std::uint16_t position) const {
  return std::uint16_t(byte_at(position) | byte_at(std::uint16_t(position + 1)) << 8);
}

std::int16_t viewer_session::top_line() const {
  return std::int16_t(word_at(viewer_layout::top_line));
}

std::uint16_t viewer_session::column_offset() const {
  return word_at(viewer_layout::column_offset);
}

std::uint8_t viewer_session::current_attribute() const {
  return byte_at(viewer_layout::current_attribute);
}

std::string viewer_session::status_template() const {
  std::string bytes;
  for (std::uint16_t i = 0; i < 80; ++i)
    bytes += char(byte_at(std::uint16_t(viewer_layout::status_template + i)));
  return bytes;
}

std::uint64_t viewer_session::calls(const std::string& service) const {
  const auto& counts = machine_->stats().calls;
  auto found = counts.find(service);
  return found == counts.end() ? 0 : found->second;
}

std::map<std::string, std::uint64_t> viewer_session::all_calls() const {
  return machine_->stats().calls;
}

std::uint16_t viewer_session::built_word(std::uint16_t position) const {
  std::size_t at = position - image_start + mz_header_size;
  return std::uint16_t(file_[at] | file_[at + 1] << 8);
}

std::uint16_t viewer_session::image_end() const {
  return std::uint16_t(viewer_layout::text + built_word(viewer_layout::text_length) +
                       2 * built_word(viewer_layout::entry_count));
}

std::string viewer_session::document_image_changes() const {
  std::string changes;
  for (const std::string& write : image_writes_) changes += write + "; ";
  auto compare = [&](std::uint16_t from, std::uint16_t to) {
    for (std::uint16_t p = from; p < to; ++p) {
      std::uint8_t built = file_[p - image_start + mz_header_size];
      if (byte_at(p) != built) {
        std::ostringstream what;
        what << "position 0x" << std::hex << p << " holds 0x" << int(byte_at(p)) << ", built 0x"
             << int(built) << "; ";
        changes += what.str();
        return;
      }
    }
  };
  constexpr std::uint16_t title_end = viewer_layout::title_text + viewer_layout::title_size;
  compare(viewer_layout::title_text, title_end);
  compare(viewer_layout::document_header, image_end());
  return changes;
}

std::filesystem::path viewer_session::printer(int port) const {
  return root_ / "printers" / ("lpt" + std::to_string(port) + ".out");
}

}  // namespace test_support
