// DOS file handles over a drive folder on the host, and the character devices (CON, NUL, PRN, LPT1
// to LPT3, AUX, COM1 to COM4). No DOS name reaches outside the drive folder.
//
// Names (see dos_names.h): drive C: or none, '\' or '/', matched against host entries without
// regard to case; a new file gets the upper-case 8.3 name DOS makes of it, or with long_names the
// name as typed. A device name wins over a file of the same name, with any extension and after any
// folder that exists.
//
// Handles: 20 per program. 0, 1 and 2 are CON, 3 is AUX, 4 is PRN, open from the start; a new one
// takes the lowest free number.
//
// Devices: CON output goes to console_out, and reading CON through a handle returns end of file
// (the console's line input is int 21h 0Ah). NUL takes everything and reads as empty. LPTn hands
// every byte written, nothing added, to printers[n-1] (see printer_port.h): opened at the handle's
// first write, closed when the handle is closed; a port that does not take the bytes returns "not
// ready", as an off-line printer does, and leaves a warning for take_warnings. COM1 to COM4 have
// nothing attached: writes are taken and dropped, reads return end of file.
//
// Host files are opened from the drive folder's descriptor, one component at a time, following no
// link (the name lookup has resolved the links that stay inside), and only regular files; a file
// with more than one name (a hard link) is access denied for writing, since its other name may lie
// outside the folder. A printer port's own file (LPTn.OUT in the drive folder) obeys the same
// rules; as a device name, no DOS name reaches it.
//
// DOS attributes on host files:
//   read-only       the owner-write bit is clear (chmod u-w)
//   hidden, system  the sticky bit is set on the file (chmod +t); both map onto the one bit
// The mode bits are read, not the host's verdict on an open, so the rules hold when run as root.
// Create (3Ch) on an existing read-only, hidden or system file, or on a folder, is access denied;
// open (3Dh) opens a hidden or system file in any mode and a read-only one for reading only. So a
// file made with `chmod +t NAME` is the realistic case where create fails but open with mode 2
// succeeds, as for a hidden file under DOS.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/dos_names.h"
#include "platform/pc/printer_port.h"

namespace pc {

inline constexpr std::uint16_t max_handles = 20;

// ok: value is the handle or the byte count; not ok: value is the DOS error code.
struct dos_result {
  bool ok = false;
  std::uint16_t value = 0;
};

class dos_files {
 public:
  // console_out receives every byte written to CON or to handles 1 and 2 (the machine's teletype).
  // printers: the host targets of LPT1 to LPT3, as printer_port takes them, with their waits
  // bounded by printer_waits and, when given, by the run's waits (which must outlive this).
  dos_files(std::filesystem::path drive, std::array<std::string, 3> printers,
            std::function<void(std::uint8_t)> console_out, bool long_names = false,
            printer_limits printer_waits = {}, service_waits* run_waits = nullptr);
  ~dos_files();
  dos_files(const dos_files&) = delete;
  dos_files& operator=(const dos_files&) = delete;

  // 3Ch. Cuts an existing file to 0 bytes or makes a new one, open for reading and writing.
  // Attributes: bit 0 read-only (the handle still writes), bits 1 and 2 hidden and system, bit 5
  // archive (kept by no host bit); a volume label or folder bit is access denied.
  dos_result create(std::string_view dos_name, std::uint16_t attributes);
  // 3Dh. Access mode in bits 0-2 (0 read, 1 write, 2 both), sharing mode in bits 4-6 (0-4, taken
  // and not enforced), bit 7 inheritance; anything else is invalid access code.
  dos_result open(std::string_view dos_name, std::uint8_t access_mode);
  dos_result close(std::uint16_t handle);  // 3Eh
  dos_result write(std::uint16_t handle,
                   std::span<const std::uint8_t> bytes);  // 40h; 0 bytes ends the file
  dos_result read(std::uint16_t handle, std::span<std::uint8_t> into);  // 3Fh

  // Closes every handle, as DOS does when a program ends (a printer command is waited for, a
  // bounded time, as at its handle's close), then opens the five standard handles afresh.
  void close_all();

  // The warnings of the printer ports since the last call, oldest first, one line each without a
  // newline ("LPT1 (target): why"): a port that went off line, or a command that ended badly. One
  // line per port and kind, with a count when it happened more than once (printer_warnings.h), so
  // a program that repeats a failure costs no memory. Nothing here prints them.
  std::vector<std::string> take_warnings();

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace pc
