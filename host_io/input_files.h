// Whole files on the host: read at once, and written so that a failure leaves nothing behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace host_io {

// A file that cannot be read or written; what() is "path: what went wrong", and code() the errno
// behind it, or 0.
class file_error : public std::runtime_error {
 public:
  explicit file_error(const std::string& what, int code = 0)
      : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

  // What a user can do about it, for the end of the message: "; check the folder exists and can
  // be written" where the place is the trouble (missing, not writable), else nothing.
  std::string place_advice() const;

 private:
  int code_;
};

// What an input is, and so how large it can be: past its limit it cannot be what it should be,
// and reading on would only cost memory (/dev/zero never ends).
struct input_kind {
  const char* what;   // for the message: "a program file"
  std::size_t limit;  // bytes
};

// Any MZ file that a 640 KiB PC can load is smaller.
inline constexpr input_kind program_file_input{"a program file", 1024 * 1024};
// A title is one line of at most 80 characters, 4 bytes each at most in UTF-8.
inline constexpr input_kind title_file_input{"a title file", 1024};
// Four times the 64 KiB segment that the whole image must fit in, so every document that fits, in
// any encoding (UTF-8 takes at most 3 bytes for a code page 437 glyph), is read whole, and one
// that is too large is still measured.
inline constexpr input_kind document_input{"a document", 4 * 64 * 1024};
// 100,000 keys and more, each a name or quoted text.
inline constexpr input_kind key_script_input{"a key script", 16 * 1024 * 1024};

// The whole file, or standard input for "-". Throws file_error when it cannot be read, is a
// folder, or holds more than kind.limit bytes (then only kind.limit + 1 bytes were read).
std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path,
                                          const input_kind& kind = document_input);

// Writes to a temporary file in the target's folder and renames it over the target, so the target
// is either the new bytes or untouched. The new file gets the usual permissions (0666 less umask).
// Links, devices and FIFOs are handled as write_output (host_io/output_files.h) does.
void write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace host_io
