// What both fuzz targets check: refusals that say why, and the builder's input layout, turned into
// a title and a document and built; and, for the PC target, a built program file's first screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/diagnostic.h"
#include "document/title_field.h"

namespace pc {
class machine;
}

namespace fuzz {

using bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const std::string& what);

void check_refusal(const char* what, const document::diagnostic& problem);

inline constexpr std::uint8_t repeated_mark = 0xF0;
inline constexpr std::uint8_t large_mark = 0xFE;
inline constexpr std::size_t small_cut = 0x2000;
inline constexpr std::size_t large_cut = 0x12000;

struct accepted_document {
  bytes file;  // the program file
  document::title_field field;
  bytes text;
};

// The builder's input: byte 0 picks the encoding (bit 0); then the title's length (mod 100, past
// the 80 a title may have), the title and the document. When byte 0 is repeated_mark or more,
// bytes 1 and 2 (low byte first) come before the title's length and say how often the document
// bytes repeat, so that short inputs reach large documents: copies are added while the document
// is shorter than small_cut (as long as the longest input), or than large_cut (past the largest
// program file) when byte 0 is large_mark or more. A text whose two copies draw diagnostics is
// repeated only as far as about 64 of them. Most inputs are thus small and quick, and few are
// large. Builds it and checks that a refusal says why and that an accepted document reads back
// exactly; answers the accepted document.
std::optional<accepted_document> build_from_input(std::span<const std::uint8_t> input);

// The bytes as a program file for the reader of program files: ours, or refused with a reason.
void check_program_file_reader(std::span<const std::uint8_t> file);

// Runs a program file of ours to its first key wait and checks the title row, the first page as
// the painting rules give it, the status row and the cursor.
void check_first_wait(pc::machine& m, const accepted_document& built);

}  // namespace fuzz
