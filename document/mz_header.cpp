// The MZ header's fields from the image size, and the header as bytes.
#include "document/mz_header.h"

#include <algorithm>
#include <stdexcept>

namespace document {
namespace {

constexpr std::size_t page_size = 512;

void put_word(std::uint8_t* at, std::uint16_t value) {
  at[0] = std::uint8_t(value);
  at[1] = std::uint8_t(value >> 8);
}

std::uint16_t get_word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

std::uint16_t minimum_extra_for(std::size_t image_size) {
  return std::uint16_t(segment_paragraphs - (image_size + 15) / 16);
}

mz_header make_mz_header(std::size_t image_size) {
  if (image_size > 0x10000 - 0x100)
    throw std::logic_error("MZ header: image larger than the segment");
  std::size_t file_size = mz_header_size + image_size;
  mz_header header;
  header.last_page_bytes = std::uint16_t(file_size % page_size);
  header.pages = std::uint16_t((file_size + page_size - 1) / page_size);
  header.minimum_extra = minimum_extra_for(image_size);
  if ((header.minimum_extra & 0xFF) == type_end_byte) ++header.minimum_extra;
  return header;
}

std::array<std::uint8_t, mz_header_size> encode_mz_header(const mz_header& h) {
  std::array<std::uint8_t, mz_header_size> bytes{};
  const std::uint16_t fields[] = {
      h.signature,         h.last_page_bytes, h.pages,         h.relocations,
      h.header_paragraphs, h.minimum_extra,   h.maximum_extra, h.initial_ss,
      h.initial_sp,        h.checksum,        h.initial_ip,    h.initial_cs,
      h.relocation_table,  h.overlay};
  for (std::size_t i = 0; i < std::size(fields); ++i) put_word(&bytes[2 * i], fields[i]);
  return bytes;
}

mz_header decode_mz_header(std::span<const std::uint8_t> b) {
  mz_header h;
  std::uint16_t* fields[] = {
      &h.signature,         &h.last_page_bytes, &h.pages,         &h.relocations,
      &h.header_paragraphs, &h.minimum_extra,   &h.maximum_extra, &h.initial_ss,
      &h.initial_sp,        &h.checksum,        &h.initial_ip,    &h.initial_cs,
      &h.relocation_table,  &h.overlay};
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = get_word(b, 2 * i);
  return h;
}

bool reserved_bytes_zero(std::span<const std::uint8_t> header) {
  return std::all_of(header.begin() + 0x1C, header.begin() + mz_header_size,
                     [](std::uint8_t b) { return b == 0; });
}

}  // namespace document
