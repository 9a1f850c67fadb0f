// The MZ header's words in file order.
#include "binary/mz_header.h"

#include <tuple>
#include <utility>

#include "binary/little_endian.h"

namespace binary {
namespace {

template <typename header>
auto fields_of(header& h) {
  return std::array{&h.signature,         &h.last_page_bytes, &h.pages,         &h.relocations,
                    &h.header_paragraphs, &h.minimum_extra,   &h.maximum_extra, &h.initial_ss,
                    &h.initial_sp,        &h.checksum,        &h.initial_ip,    &h.initial_cs,
                    &h.relocation_table,  &h.overlay};
}
static_assert(std::tuple_size_v<decltype(fields_of(std::declval<mz_header&>()))> * 2 ==
              mz_fields_size);

}  // namespace

mz_header read_mz_header(std::span<const std::uint8_t> bytes) {
  mz_header h;
  auto fields = fields_of(h);
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = read_word(bytes, 2 * i);
  return h;
}

std::array<std::uint8_t, mz_fields_size> write_mz_header(const mz_header& header) {
  std::array<std::uint8_t, mz_fields_size> bytes{};
  auto fields = fields_of(header);
  for (std::size_t i = 0; i < fields.size(); ++i) write_word(bytes, 2 * i, *fields[i]);
  return bytes;
}

}  // namespace binary
