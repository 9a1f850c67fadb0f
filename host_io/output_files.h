// Where the files a command writes end up, and how they get there without losing anything: an
// output never replaces one of the command's inputs, a link is written at the file it names, a
// device or FIFO is written to as it is, and a regular file is replaced whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host_io/input_files.h"

namespace host_io {

// The name that means standard output, for an output, and standard input, for an input.
inline constexpr const char* standard_stream = "-";

// An output that exists where the command may not replace it; what() is "path: already exists".
class output_exists : public file_error {
 public:
  explicit output_exists(const std::string& path) : file_error(path + ": already exists") {}
};

struct output_file {
  std::filesystem::path path;  // as the user named it; standard_stream for standard output
  std::span<const std::uint8_t> bytes;
};

// Writes one output. A regular file (or a new one) is written to a temporary file beside it and
// renamed over it, so it holds either the new bytes or what it held before; a symbolic link is
// followed to the file it names (which may not exist yet) and that file is replaced the same way,
// keeping its permissions, and its owner and group where this process may give them;
// a character device or FIFO is opened and written straight through. Refuses a folder, and an
// output that is the same file (device and inode) as any of inputs. Throws file_error naming the
// output.
void write_output(const output_file& output, std::span<const std::filesystem::path> inputs);

// All of bytes to standard output; throws file_error "standard output: cannot write: why".
void write_standard_output(std::span<const std::uint8_t> bytes);

// Writes several outputs as one: every output is written beside its place first, and only when
// all of them are complete are they renamed into place, so a failure leaves every output as it
// was. Without overwrite, an output that already exists (a link counts, even one that leads
// nowhere) is refused before anything is written; with it, a copy or second name of every file to
// be replaced is made before the first is, so that each can be put back. Two outputs that are one
// file are refused. A replaced file keeps its permissions (and owner, where this process may).
void write_outputs_together(std::span<const output_file> outputs,
                            std::span<const std::filesystem::path> inputs, bool overwrite);

}  // namespace host_io
