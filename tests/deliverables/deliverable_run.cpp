// Running a built deliverable in the PC and reading its screen.
#include "tests/deliverables/deliverable_run.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "cp437/cp437.h"
#include "cp437/utf8.h"
#include "tests/support/viewer_facts.h"

namespace deliverables_test {
namespace {

constexpr int status_row = 24;

}  // namespace

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

deliverable_run::deliverable_run(const std::string& program, pc::cpu_model cpu)
    : drive_(root_ / "drive") {
  std::filesystem::create_directories(drive_);
  pc::options options;
  options.drive = drive_;
  options.cpu = cpu;
  for (int port = 1; port <= 3; ++port) options.printers[port - 1] = printer(port).string();
  machine_ = std::make_unique<pc::machine>(options);
  std::string file = file_bytes(std::filesystem::path(DELIVERABLES_BINARY_DIR) / program);
  machine_->load({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
  last_ = machine_->run();
}

// The machine goes first (it closes the printer files), then the folder.
deliverable_run::~deliverable_run() = default;

std::filesystem::path deliverable_run::printer(int port) const {
  return root_ / ("lpt" + std::to_string(port) + ".out");
}

void deliverable_run::press(const std::vector<std::uint16_t>& keys) {
  for (std::uint16_t key : keys) machine_->push_key(key);
  last_ = machine_->run();
}

std::span<const std::uint8_t> deliverable_run::screen() const {
  return machine_->memory().subspan(pc::screen_address, 2 * pc::screen_rows * pc::screen_columns);
}

std::string deliverable_run::row(int r) const {
  auto memory = machine_->memory();
  std::string out;
  for (int c = 0; c < pc::screen_columns; ++c)
    cp437::append_utf8(out,
                       cp437::glyph(memory[pc::screen_address + 2 * (r * pc::screen_columns + c)]));
  std::size_t end = out.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

std::string deliverable_run::first_text_row() const {
  for (int r = 1; r <= 23; ++r) {
    std::string text = row(r);
    if (!text.empty()) return text;
  }
  return {};
}

int deliverable_run::row_counter() const {
  return std::stoi(row(status_row).substr(test_support::row_digits_at, 4));
}

int deliverable_run::col_counter() const {
  return std::stoi(row(status_row).substr(test_support::col_digits_at, 3));
}

}  // namespace deliverables_test
