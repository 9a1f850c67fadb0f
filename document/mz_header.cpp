// The MZ header's fields from the image size, and the header as bytes.
#include "document/mz_header.h"

#include <algorithm>
#include <stdexcept>

namespace document {

std::uint16_t minimum_extra_for(std::size_t image_size) {
  return std::uint16_t(segment_paragraphs - (image_size + 15) / 16);
}

mz_header make_mz_header(std::size_t image_size) {
  if (image_size > 0x10000 - 0x100)
    throw std::logic_error("MZ header: image larger than the segment");
  std::size_t file_size = mz_header_size + image_size;
  mz_header header = fixed_mz_fields;
  header.last_page_bytes = std::uint16_t(file_size % binary::mz_page_size);
  header.pages = std::uint16_t((file_size + binary::mz_page_size - 1) / binary::mz_page_size);
  header.minimum_extra = minimum_extra_for(image_size);
  if ((header.minimum_extra & 0xFF) == type_end_byte) ++header.minimum_extra;
  return header;
}

std::array<std::uint8_t, mz_header_size> encode_mz_header(const mz_header& header) {
  std::array<std::uint8_t, mz_header_size> bytes{};
  auto fields = binary::write_mz_header(header);
  std::copy(fields.begin(), fields.end(), bytes.begin());
  return bytes;
}

bool reserved_bytes_zero(std::span<const std::uint8_t> header) {
  return std::all_of(header.begin() + binary::mz_fields_size, header.begin() + mz_header_size,
                     [](std::uint8_t b) { return b == 0; });
}

}  // namespace document
