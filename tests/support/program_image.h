// Program files for tests: flat images (as the DOS tool chain builds them from
// tests/support/program.ld) wrapped in an MZ header, with the fields set by the MZ format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "binary/mz_header.h"

namespace test_support {

using bytes = std::vector<std::uint8_t>;

// The header of a one-segment program like a deliverable's: image at PSP:0100, CS = SS = the PSP's
// segment, SP FFFEh, memory asked for to fill the 64 KiB segment; sizes for a 64-byte header.
binary::mz_header one_segment_header(std::size_t image_size);

// A program file of the fields, a header of header_paragraphs (zero bytes after the fields) and
// the image; the page fields are set from the file's size.
bytes mz_file(binary::mz_header fields, std::span<const std::uint8_t> image);

// A one-segment program file around an image that runs from PSP:0100.
bytes wrap_in_mz(std::span<const std::uint8_t> image);

// Sets the page fields of a program file from its size (after bytes were added or removed).
void set_mz_size(bytes& file);

// The whole of a file, as bytes; throws std::runtime_error when it cannot be read.
bytes file_bytes(const std::filesystem::path& path);

}  // namespace test_support
