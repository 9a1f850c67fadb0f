// Test helpers for the PC tests.
#include "tests/pc/test_program.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "binary/little_endian.h"
#include "platform/pc/memory_access.h"

namespace pc_test {

namespace {

constexpr std::size_t row_size = 18;

}  // namespace

std::vector<std::uint8_t> program_image(const std::string& name) {
  return test_support::file_bytes(std::string(PC_TEST_PROGRAMS) + "/pc_test_" + name + ".bin");
}

service_program::service_program() : image_(program_image("service_calls")) {
  if (image_.size() % 16 != 0)
    throw std::runtime_error("service_calls image does not end on a paragraph");
}

std::uint16_t service_program::table_offset() const { return std::uint16_t(0x100 + image_.size()); }

std::uint16_t service_program::data_offset() const {
  return std::uint16_t(table_offset() + (max_calls + 1) * row_size);
}

std::size_t service_program::add(call c) {
  if (calls_.size() == max_calls) throw std::runtime_error("too many calls for one test program");
  calls_.push_back(c);
  return calls_.size() - 1;
}

std::uint16_t service_program::add_data(std::span<const std::uint8_t> bytes) {
  std::uint16_t at = std::uint16_t(data_offset() + data_.size());
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return at;
}

std::uint16_t service_program::add_text(std::string_view text) {
  return add_data({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::vector<std::uint8_t> service_program::file() const {
  std::vector<std::uint8_t> image = image_;
  std::vector<std::uint8_t> table((max_calls + 1) * row_size, 0);
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    binary::write_word(table, i * row_size + 0, calls_[i].interrupt);
    binary::write_word(table, i * row_size + 2, calls_[i].ax);
    binary::write_word(table, i * row_size + 4, calls_[i].bx);
    binary::write_word(table, i * row_size + 6, calls_[i].cx);
    binary::write_word(table, i * row_size + 8, calls_[i].dx);
    binary::write_word(table, i * row_size + 12, calls_[i].si);
    binary::write_word(table, i * row_size + 14, calls_[i].di);
    binary::write_word(table, i * row_size + 16, calls_[i].bp);
  }
  image.insert(image.end(), table.begin(), table.end());
  image.insert(image.end(), data_.begin(), data_.end());
  return wrap_in_mz(image);
}

call service_program::result(const pc::machine& m, std::size_t row) const {
  std::uint32_t at = pc::linear(m.psp_segment(), std::uint16_t(table_offset() + row * row_size));
  auto memory = m.memory();
  return {binary::read_word(memory, at),      binary::read_word(memory, at + 2),
          binary::read_word(memory, at + 4),  binary::read_word(memory, at + 6),
          binary::read_word(memory, at + 8),  binary::read_word(memory, at + 10),
          binary::read_word(memory, at + 12), binary::read_word(memory, at + 14),
          binary::read_word(memory, at + 16)};
}

std::span<const std::uint8_t> service_program::data(const pc::machine& m, std::uint16_t offset,
                                                    std::size_t size) const {
  return m.memory().subspan(pc::linear(m.psp_segment(), offset), size);
}

std::uint8_t char_at(const pc::machine& m, int row, int column) {
  return m.memory()[pc::screen_address + (row * 80 + column) * 2];
}

std::uint8_t attr_at(const pc::machine& m, int row, int column) {
  return m.memory()[pc::screen_address + (row * 80 + column) * 2 + 1];
}

std::string row_text(const pc::machine& m, int row, int from, int count) {
  std::string text;
  for (int column = from; column < from + count; ++column)
    text.push_back(char(char_at(m, row, column)));
  return text;
}

}  // namespace pc_test
