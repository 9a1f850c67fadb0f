// DOS file handles and character devices over a drive folder on the host.
#include "dos_files.h"

namespace pc {

struct dos_files::impl {
  std::filesystem::path drive;
  std::array<std::string, 3> printers;
  std::function<void(std::uint8_t)> console_out;
};

dos_files::dos_files(std::filesystem::path drive, std::array<std::string, 3> printers,
                     std::function<void(std::uint8_t)> console_out)
    : impl_(std::make_unique<impl>(impl{std::move(drive), std::move(printers), std::move(console_out)})) {}

dos_files::~dos_files() = default;

dos_result dos_files::create(std::string_view, std::uint16_t) { return {false, access_denied}; }
dos_result dos_files::open(std::string_view, std::uint8_t) { return {false, file_not_found}; }
dos_result dos_files::close(std::uint16_t) { return {false, invalid_handle}; }
dos_result dos_files::write(std::uint16_t, std::span<const std::uint8_t>) { return {false, invalid_handle}; }
dos_result dos_files::read(std::uint16_t, std::span<std::uint8_t>) { return {false, invalid_handle}; }

}  // namespace pc
