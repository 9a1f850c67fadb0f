// Whole files on the host: read at once, and written so that a failure leaves nothing behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace document {

// A file that cannot be read or written; what() is "path: what went wrong".
class file_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path);

// How messages name standard input, as compilers do.
inline constexpr const char* standard_input_name = "<stdin>";

// Standard input to its end (a document given as "-").
std::vector<std::uint8_t> read_standard_input();

// Writes to a temporary file in the target's folder and renames it over the target, so the target
// is either the new bytes or untouched. The new file gets the usual permissions (0666 less umask).
// Links, devices and FIFOs are handled as write_output (output_files.h) does.
void write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace document
