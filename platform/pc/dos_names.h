// DOS names: how a name that a program hands to DOS becomes a character device or a host path
// inside the drive folder. No name, link or '..' leads outside that folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// DOS error codes, as AX holds them with carry set.
enum dos_error : std::uint16_t {
  file_not_found = 0x02,
  path_not_found = 0x03,
  too_many_open_files = 0x04,
  access_denied = 0x05,
  invalid_handle = 0x06,
  invalid_access_code = 0x0C,
  not_ready = 0x15,  // a printer that is off line: its host file or command does not take the bytes
};

enum class dos_device : std::uint8_t { con, nul, lpt1, lpt2, lpt3, com1, com2, com3, com4 };

// Longest name taken, not counting the NUL: the size of the buffer DOS canonicalizes a name into.
inline constexpr std::size_t max_dos_name_length = 127;

// A name after its drive, separators, '.' and '..' have been worked out, before any host lookup.
struct dos_path {
  std::uint16_t error = 0;              // a dos_error, or 0
  std::vector<std::string> components;  // from the root of the drive; the last one is the name
};

// Reads a DOS name up to its NUL. Drive C: (the current drive) or none; '\' and '/' both separate;
// '.' and '..' resolve lexically and '..' above the root is path not found, as are other drives,
// network names (\\server\share), empty components, components that begin with a dot or a blank
// once the padding below is dropped (" .ssh" is refused as ".ssh" is), and the
// characters DOS refuses in names (control bytes, wildcards, " + , : ; < = > [ ] |), except one
// colon after a device name at the end ("LPT1:"). As DOS pads a name and its extension with
// spaces, spaces before the last dot and at the end are dropped, and so is a dot that ends a
// component ("NEW ." is NEW).
//
// Each component then takes the form DOS gives it: a to z upper-case, the name (up to the first
// dot) cut to 8 characters and the extension (from there to the next dot) to 3, anything after
// dropped: "LongFileName.Text" is LONGFILE.TEX and "archive.tar.gz" ARCHIVE.TAR. With long_names
// the components stay as typed, of any length and with several dots.
dos_path parse_dos_path(std::string_view name, bool long_names = false);

// A component in the form DOS gives it, as above.
std::string short_name(std::string_view component);

// The device a last component names: its part before the first dot, in any case, is CON, NUL, PRN
// (LPT1), LPT1 to LPT3, AUX (COM1) or COM1 to COM4.
std::optional<dos_device> device_of(std::string_view component);

// Whether a last component names a device DOS has and this PC has not (CLOCK$, CONFIG$): never a
// host file, access denied.
bool names_absent_device(std::string_view component);

struct dos_lookup {
  std::uint16_t error = 0;           // a dos_error, or 0
  std::optional<dos_device> device;  // the name is a device
  std::filesystem::path host_path;   // otherwise where the name lands in the drive folder
  bool exists = false;               // host_path is an existing entry (links already followed)
};

// The drive folder. Components are matched against host entries without regard to ASCII case
// (an exact match wins, then the first in byte order); a name that matches nothing lands as
// parse_dos_path gives it: upper-case 8.3, or as typed with long_names. A link on the way is
// followed only when the place it leads to is inside the folder; one that leads out (or goes round
// in a loop) is access denied.
class dos_drive {
 public:
  // A folder that does not exist gives path not found for every name.
  explicit dos_drive(const std::filesystem::path& folder, bool long_names = false);

  dos_lookup look_up(std::string_view dos_name) const;
  const std::filesystem::path& root() const { return root_; }

 private:
  bool inside(const std::filesystem::path& host_path) const;
  std::filesystem::path root_;  // canonical
  bool long_names_ = false;
};

}  // namespace pc
