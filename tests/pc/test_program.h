// Test helpers: the test programs' flat images, and a table of service calls for the
// service_calls program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"
#include "tests/support/program_image.h"

namespace pc_test {

// The bytes of tests/pc/programs/NAME as built.
std::vector<std::uint8_t> program_image(const std::string& name);

using test_support::wrap_in_mz;

struct call {
  std::uint16_t interrupt = 0;
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  std::uint16_t flags = 0;  // as the call left them
  std::uint16_t si = 0, di = 0, bp = 0;
};

// The service_calls program with a table of calls and data areas after it.
class service_program {
 public:
  service_program();

  // Appends a call; returns its row number.
  std::size_t add(call c);
  // Reserves bytes after the table; returns their offset in the program's segment (for DX).
  std::uint16_t add_data(std::span<const std::uint8_t> bytes);
  std::uint16_t add_text(std::string_view text);

  std::vector<std::uint8_t> file() const;
  // The calls as they came back, read from the machine's memory.
  call result(const pc::machine& m, std::size_t row) const;
  std::span<const std::uint8_t> data(const pc::machine& m, std::uint16_t offset,
                                     std::size_t size) const;

 private:
  std::uint16_t table_offset() const;
  std::uint16_t data_offset() const;

  std::vector<std::uint8_t> image_;
  std::vector<call> calls_;
  std::vector<std::uint8_t> data_;
  // Room for this many rows is kept, so that data offsets do not move as calls are added.
  static constexpr std::size_t max_calls = 512;
};

// Convenience for the service table.
inline call int10(std::uint8_t ah, std::uint8_t al = 0, std::uint16_t bx = 0, std::uint16_t cx = 0,
                  std::uint16_t dx = 0) {
  return {0x10, std::uint16_t(ah << 8 | al), bx, cx, dx};
}
inline call int16(std::uint8_t ah) { return {0x16, std::uint16_t(ah << 8)}; }
inline call int21(std::uint8_t ah, std::uint8_t al = 0, std::uint16_t bx = 0, std::uint16_t cx = 0,
                  std::uint16_t dx = 0) {
  return {0x21, std::uint16_t(ah << 8 | al), bx, cx, dx};
}
inline std::uint16_t rc(int row, int column) { return std::uint16_t(row << 8 | column); }

// The cell at row, column of page 0.
std::uint8_t char_at(const pc::machine& m, int row, int column);
std::uint8_t attr_at(const pc::machine& m, int row, int column);
std::string row_text(const pc::machine& m, int row, int from = 0, int count = 80);

}  // namespace pc_test
