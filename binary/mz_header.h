// The fixed fields of an MS-DOS program file's MZ header (its first 28 bytes), read and written
// in one place. What the fields must hold is left to the caller: the builder writes its own
// one-segment header, the PC's loader checks what it needs to load a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace binary {

inline constexpr std::size_t mz_fields_size = 0x1C;    // the words up to the overlay number
inline constexpr std::uint16_t mz_signature = 0x5A4D;  // "MZ"
inline constexpr std::size_t mz_page_size = 512;

struct mz_header {
  std::uint16_t signature = mz_signature;
  std::uint16_t last_page_bytes = 0;  // bytes in the last 512-byte page, 0 for a full one
  std::uint16_t pages = 0;            // 512-byte pages of the file, header included
  std::uint16_t relocations = 0;
  std::uint16_t header_paragraphs = 0;
  std::uint16_t minimum_extra = 0;  // paragraphs the program needs beyond its image
  std::uint16_t maximum_extra = 0;  // paragraphs it would like beyond its image
  std::uint16_t initial_ss = 0;     // relative to the load segment
  std::uint16_t initial_sp = 0;
  std::uint16_t checksum = 0;
  std::uint16_t initial_ip = 0;
  std::uint16_t initial_cs = 0;        // relative to the load segment
  std::uint16_t relocation_table = 0;  // offset of the first relocation entry in the file
  std::uint16_t overlay = 0;
  bool operator==(const mz_header&) const = default;

  // The file size that pages and last_page_bytes give.
  std::uint32_t stated_size() const {
    return std::uint32_t(pages) * mz_page_size -
           (last_page_bytes == 0 ? 0 : std::uint32_t(mz_page_size - last_page_bytes));
  }
};

// The fields of bytes[0, 0x1C); bytes must hold at least mz_fields_size bytes.
mz_header read_mz_header(std::span<const std::uint8_t> bytes);

std::array<std::uint8_t, mz_fields_size> write_mz_header(const mz_header& header);

}  // namespace binary
