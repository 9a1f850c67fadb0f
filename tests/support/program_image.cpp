// MZ wrapping for test programs.
#include "tests/support/program_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "binary/little_endian.h"

namespace test_support {

binary::mz_header one_segment_header(std::size_t image_size) {
  binary::mz_header h;
  h.header_paragraphs = 4;
  h.minimum_extra = std::uint16_t(4096 - (image_size + 15) / 16);
  h.maximum_extra = 0xFFFF;
  h.initial_ss = 0xFFF0;  // load segment - 10h: the PSP's segment
  h.initial_sp = 0xFFFE;
  h.initial_ip = 0x0100;
  h.initial_cs = 0xFFF0;
  h.relocation_table = 0x0040;
  return h;
}

void set_mz_size(bytes& file) {
  std::size_t size = file.size();
  binary::write_word(file, 0x02, std::uint16_t(size % binary::mz_page_size));
  binary::write_word(file, 0x04,
                     std::uint16_t((size + binary::mz_page_size - 1) / binary::mz_page_size));
}

bytes mz_file(binary::mz_header fields, std::span<const std::uint8_t> image) {
  bytes file(std::max<std::size_t>(fields.header_paragraphs * 16u, binary::mz_fields_size), 0);
  auto written = binary::write_mz_header(fields);
  std::copy(written.begin(), written.end(), file.begin());
  file.insert(file.end(), image.begin(), image.end());
  set_mz_size(file);
  return file;
}

bytes wrap_in_mz(std::span<const std::uint8_t> image) {
  return mz_file(one_segment_header(image.size()), image);
}

bytes file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_support
