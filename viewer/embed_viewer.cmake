# Turns the linked viewer into host code: viewer/viewer_layout.h with the position of every named item
# and the size of every sized one (from the symbol table, so the builder, the tests and the viewer
# cannot disagree), the status row's template text, and viewer_image.cpp with the viewer's bytes from
# 0x0100 up to the document header.
execute_process(COMMAND ${NM} --defined-only --print-size ${ELF} OUTPUT_VARIABLE symbols
                COMMAND_ERROR_IS_FATAL ANY)
file(READ ${BIN} hex HEX)

set(items entry banner viewer_code command_table viewer_code_end write_prompt file_name_record
    current_attribute status_template key_table title_text second_group search_record find_prompt
    top_line column_offset paint_row document_header text_length entry_count line_table_address text)
set(body "")
foreach(item ${items})
  string(REGEX MATCH "([0-9a-fA-F]+) ([0-9a-fA-F]+ )?[a-zA-Z] ${item}\n" found "${symbols}")
  if(NOT found)
    message(FATAL_ERROR "the linked viewer has no symbol ${item}")
  endif()
  set(position ${CMAKE_MATCH_1})
  string(APPEND body "inline constexpr std::uint16_t ${item} = 0x${position};\n")
  string(STRIP "${CMAKE_MATCH_2}" size)
  # Labels (the linker script's and the assembler's) have no size.
  if(size AND NOT size MATCHES "^0+$")
    string(APPEND body "inline constexpr std::uint16_t ${item}_size = 0x${size};\n")
    set(${item}_size_hex ${size})
    set(${item}_position_hex ${position})
  endif()
endforeach()

# The status row as the viewer's template holds it before the first paint, as a string literal.
math(EXPR template_at "(0x${status_template_position_hex} - 0x100) * 2")
math(EXPR template_digits "0x${status_template_size_hex} * 2")
string(SUBSTRING "${hex}" ${template_at} ${template_digits} template_hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" template_text "${template_hex}")
string(APPEND body "inline constexpr char status_template_text[status_template_size + 1] =\n    \"${template_text}\";\n")

file(WRITE ${OUT}/viewer/viewer_layout.h.new
"// Generated from the linked viewer: the position of every item of the image map, the size of
// each that has one, and the status row template. Do not edit.
#pragma once
#include <cstdint>
#include <span>

namespace viewer_layout {
${body}inline constexpr std::uint16_t image_start = 0x0100;
inline constexpr std::uint16_t title_size = 80;
inline constexpr std::uint16_t header_size = 6;

// The viewer's bytes from image_start up to document_header, title placeholder included.
std::span<const std::uint8_t> viewer_bytes();
}  // namespace viewer_layout
")
file(COPY_FILE ${OUT}/viewer/viewer_layout.h.new ${OUT}/viewer/viewer_layout.h ONLY_IF_DIFFERENT)

string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}/viewer_image.cpp.new
"// Generated from the linked viewer: its bytes from 0x0100 up to the document header. Do not edit.
#include <cstddef>
#include <cstdint>
#include <span>

namespace {
const std::uint8_t bytes[${size}] = {
${bytes}};
}

namespace viewer_layout {
std::span<const std::uint8_t> viewer_bytes() { return bytes; }
}  // namespace viewer_layout
")
file(COPY_FILE ${OUT}/viewer_image.cpp.new ${OUT}/viewer_image.cpp ONLY_IF_DIFFERENT)
