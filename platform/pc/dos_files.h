// DOS file handles over a drive folder on the host, and the character devices (CON, NUL, PRN, LPT1 to
// LPT3, AUX, COM1 to COM4). No DOS name reaches outside the drive folder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace pc {

// DOS error codes, as AX holds them with carry set.
enum dos_error : std::uint16_t {
  file_not_found = 0x02,
  path_not_found = 0x03,
  too_many_open_files = 0x04,
  access_denied = 0x05,
  invalid_handle = 0x06,
  invalid_access_code = 0x0C,
};

// ok: value is the handle or the byte count; not ok: value is the DOS error code.
struct dos_result {
  bool ok = false;
  std::uint16_t value = 0;
};

class dos_files {
 public:
  // console_out receives every byte written to CON or to handles 1 and 2 (the machine's teletype).
  dos_files(std::filesystem::path drive, std::array<std::string, 3> printers,
            std::function<void(std::uint8_t)> console_out);
  ~dos_files();

  dos_result create(std::string_view dos_name, std::uint16_t attributes);  // 3Ch
  dos_result open(std::string_view dos_name, std::uint8_t access_mode);    // 3Dh
  dos_result close(std::uint16_t handle);                                  // 3Eh
  dos_result write(std::uint16_t handle, std::span<const std::uint8_t> bytes);  // 40h; 0 bytes ends the file
  dos_result read(std::uint16_t handle, std::span<std::uint8_t> into);     // 3Fh

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace pc
