// Test helpers for the PC tests.
#include "tests/pc/test_program.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/pc/memory_access.h"

namespace pc_test {

void put_word(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = std::uint8_t(value);
  bytes[at + 1] = std::uint8_t(value >> 8);
}

std::uint16_t word_at(std::span<const std::uint8_t> memory, std::uint32_t at) {
  return std::uint16_t(memory[at] | memory[at + 1] << 8);
}

namespace {

constexpr std::size_t row_size = 18;

}  // namespace

std::vector<std::uint8_t> program_image(const std::string& name) {
  std::string path = std::string(PC_TEST_PROGRAMS) + "/pc_test_" + name + ".bin";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing test program " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> wrap_in_mz(std::span<const std::uint8_t> image) {
  std::vector<std::uint8_t> file(64, 0);
  std::size_t size = 64 + image.size();
  file[0] = 'M';
  file[1] = 'Z';
  put_word(file, 0x02, std::uint16_t(size % 512));
  put_word(file, 0x04, std::uint16_t((size + 511) / 512));
  put_word(file, 0x08, 4);
  put_word(file, 0x0A, std::uint16_t(4096 - (image.size() + 15) / 16));
  put_word(file, 0x0C, 0xFFFF);
  put_word(file, 0x0E, 0xFFF0);
  put_word(file, 0x10, 0xFFFE);
  put_word(file, 0x14, 0x0100);
  put_word(file, 0x16, 0xFFF0);
  put_word(file, 0x18, 0x0040);
  file.insert(file.end(), image.begin(), image.end());
  return file;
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
    put_word(table, i * row_size + 0, calls_[i].interrupt);
    put_word(table, i * row_size + 2, calls_[i].ax);
    put_word(table, i * row_size + 4, calls_[i].bx);
    put_word(table, i * row_size + 6, calls_[i].cx);
    put_word(table, i * row_size + 8, calls_[i].dx);
    put_word(table, i * row_size + 12, calls_[i].si);
    put_word(table, i * row_size + 14, calls_[i].di);
    put_word(table, i * row_size + 16, calls_[i].bp);
  }
  image.insert(image.end(), table.begin(), table.end());
  image.insert(image.end(), data_.begin(), data_.end());
  return wrap_in_mz(image);
}

call service_program::result(const pc::machine& m, std::size_t row) const {
  std::uint32_t at = pc::linear(m.psp_segment(), std::uint16_t(table_offset() + row * row_size));
  auto memory = m.memory();
  return {word_at(memory, at),      word_at(memory, at + 2),  word_at(memory, at + 4),
          word_at(memory, at + 6),  word_at(memory, at + 8),  word_at(memory, at + 10),
          word_at(memory, at + 12), word_at(memory, at + 14), word_at(memory, at + 16)};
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
