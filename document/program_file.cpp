// Assembling a program file (MZ header, fixed viewer bytes, title field, document header, text,
// line table) and taking one apart again with every field checked.
#include "document/program_file.h"

#include <viewer/viewer_layout.h>

#include <algorithm>

#include "binary/hex.h"
#include "binary/little_endian.h"
#include "document/segment_limits.h"
#include "document/validation.h"

namespace document {
namespace {

namespace layout = viewer_layout;

// Where image position p lies in the file.
constexpr std::size_t file_offset(std::uint32_t position) {
  return mz_header_size + position - layout::image_start;
}

using binary::hex;

void put_word(std::vector<std::uint8_t>& file, std::uint32_t position, std::uint16_t value) {
  binary::write_word(file, file_offset(position), value);
}

std::uint16_t get_word(std::span<const std::uint8_t> file, std::uint32_t position) {
  return binary::read_word(file, file_offset(position));
}

std::span<const std::uint8_t> checked_viewer_bytes() {
  auto bytes = layout::viewer_bytes();
  if (bytes.size() != std::size_t(layout::document_header - layout::image_start)) {
    throw std::logic_error("the embedded viewer bytes do not end at the document header");
  }
  return bytes;
}

std::string count_of_bytes(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

bool has_type_end_before_banner(const mz_header& header) {
  auto bytes = encode_mz_header(header);
  return std::find(bytes.begin(), bytes.end(), type_end_byte) != bytes.end();
}

}  // namespace

std::vector<std::uint8_t> assemble_program_file(const title_field& title,
                                                std::span<const std::uint8_t> text) {
  auto viewer = checked_viewer_bytes();
  auto table = build_line_table(text, layout::text);
  document_header header = make_document_header(text, layout::text, table);
  std::uint32_t end = image_end(text.size(), table.size());
  std::size_t image_size = end - layout::image_start;

  std::vector<std::uint8_t> file(mz_header_size + image_size, 0);
  auto mz = encode_mz_header(make_mz_header(image_size));
  std::copy(mz.begin(), mz.end(), file.begin());
  std::copy(viewer.begin(), viewer.end(), file.begin() + file_offset(layout::image_start));
  std::copy(title.begin(), title.end(), file.begin() + file_offset(layout::title_text));
  put_word(file, layout::text_length, header.text_length);
  put_word(file, layout::entry_count, std::uint16_t(header.entry_count));
  put_word(file, layout::line_table_address, header.line_table_address);
  std::copy(text.begin(), text.end(), file.begin() + file_offset(layout::text));
  for (std::size_t i = 0; i < table.size(); ++i) {
    put_word(file, header.line_table_address + 2 * std::uint32_t(i), table[i]);
  }
  return file;
}

std::vector<std::uint8_t> build_program_file(std::span<const std::uint8_t> title,
                                             std::span<const std::uint8_t> text) {
  title_field field = make_title_field(title);
  for (const diagnostic& problem : validate_document(text)) {
    if (problem.kind == severity::error) throw build_error(problem);
  }
  return assemble_program_file(field, text);
}

// A warning for a 0x1A that the header cannot avoid: the page fields follow from the file size.
std::vector<diagnostic> type_listing_warnings(std::span<const std::uint8_t> file) {
  std::vector<diagnostic> warnings;
  std::size_t banner_offset = file_offset(layout::banner);
  auto end = file.begin() + std::min(banner_offset, file.size());
  auto found = std::find(file.begin(), end, type_end_byte);
  if (found == end) return warnings;
  std::size_t at = std::size_t(found - file.begin());
  std::string field = at < mz_header_size ? "in the MZ header" : "in the viewer's entry code";
  if (at == 0x02 || at == 0x03) field = "the MZ header's last-page byte count";
  if (at == 0x04 || at == 0x05) field = "the MZ header's page count";
  std::string advice;
  if (at < mz_header_size) {
    std::size_t image = file.size() - mz_header_size;
    std::size_t shorter = image, longer = image;
    while (shorter > 0 && has_type_end_before_banner(make_mz_header(shorter))) --shorter;
    while (longer < 0xFF00 && has_type_end_before_banner(make_mz_header(longer))) ++longer;
    advice = "; a file " + count_of_bytes(image - shorter) + " shorter or " +
             count_of_bytes(longer - image) + " longer has none (change the document)";
  }
  warnings.push_back({severity::warning, 0, 0,
                      "byte " + std::to_string(at) + " of the program file (" + field +
                          ") is 0x1A, which ends a TYPE listing of the file before its banner; "
                          "the program runs as it is" +
                          advice});
  return warnings;
}

program_fields inspect_program_file(std::span<const std::uint8_t> file) {
  auto refuse = [](const std::string& why) { throw not_our_program(why); };
  if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z') {
    refuse("not an MS-DOS program file: it does not begin with \"MZ\"");
  }
  if (file.size() < mz_header_size) {
    refuse("not a program file of this viewer: " + std::to_string(file.size()) +
           " bytes are too few for its 64-byte MZ header");
  }
  program_fields out;
  out.file_size = file.size();
  out.mz = binary::read_mz_header(file);

  struct expected_field {
    const char* name;
    std::uint16_t value;
    std::uint16_t expected;
  };
  const mz_header& plain = fixed_mz_fields;
  const expected_field fixed[] = {
      {"relocation count", out.mz.relocations, plain.relocations},
      {"header size in paragraphs", out.mz.header_paragraphs, plain.header_paragraphs},
      {"maximum extra paragraphs", out.mz.maximum_extra, plain.maximum_extra},
      {"initial SS", out.mz.initial_ss, plain.initial_ss},
      {"initial SP", out.mz.initial_sp, plain.initial_sp},
      {"checksum", out.mz.checksum, plain.checksum},
      {"initial IP", out.mz.initial_ip, plain.initial_ip},
      {"initial CS", out.mz.initial_cs, plain.initial_cs},
      {"relocation table offset", out.mz.relocation_table, plain.relocation_table},
      {"overlay number", out.mz.overlay, plain.overlay},
  };
  for (const auto& f : fixed) {
    if (f.value != f.expected) {
      refuse(std::string("not a program file of this viewer: its MZ header's ") + f.name + " is " +
             hex(f.value) + ", where ours is " + hex(f.expected));
    }
  }
  if (!reserved_bytes_zero(file)) {
    refuse("not a program file of this viewer: bytes 0x1C to 0x3F of its MZ header are not all 0");
  }
  std::size_t said = out.mz.stated_size();
  if (out.mz.pages == 0 || out.mz.last_page_bytes >= 512 || said != file.size()) {
    refuse("sizes disagree: the MZ header's page fields (" + std::to_string(out.mz.pages) +
           " pages, " + std::to_string(out.mz.last_page_bytes) + " bytes in the last) say " +
           std::to_string(said) + " bytes, but the file has " + std::to_string(file.size()));
  }
  out.image_size = file.size() - mz_header_size;
  if (out.image_size > 0x10000 - layout::image_start) {
    refuse("sizes disagree: an image of " + std::to_string(out.image_size) +
           " bytes does not fit in the segment");
  }
  std::uint16_t minimum = minimum_extra_for(out.image_size);
  // Our own files may ask for one paragraph more, to keep a 0x1A out of the header.
  if (out.mz.minimum_extra != minimum &&
      out.mz.minimum_extra != make_mz_header(out.image_size).minimum_extra) {
    refuse("sizes disagree: the MZ header asks for " + std::to_string(out.mz.minimum_extra) +
           " minimum extra paragraphs, but an image of " + std::to_string(out.image_size) +
           " bytes needs " + std::to_string(minimum) + " to fill its 64 KB segment");
  }
  if (file.size() < file_offset(layout::text)) {
    refuse("built by a different viewer, or cut short: the file ends at image position " +
           hex(std::uint32_t(layout::image_start + out.image_size)) +
           ", before this viewer's document header at " + hex(layout::document_header));
  }
  auto viewer = checked_viewer_bytes();
  auto compare = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t p = from; p < to; ++p) {
      if (file[file_offset(p)] != viewer[p - layout::image_start]) {
        refuse(
            "built by a different viewer: its viewer bytes differ from this foliant's at "
            "position " +
            hex(p));
      }
    }
  };
  compare(layout::image_start, layout::title_text);
  compare(layout::second_group, layout::document_header);

  std::copy_n(file.begin() + file_offset(layout::title_text), title_field_size, out.title.begin());
  out.header = {get_word(file, layout::text_length),
                std::int16_t(get_word(file, layout::entry_count)),
                get_word(file, layout::line_table_address)};
  const document_header& h = out.header;
  if (h.line_table_address != std::uint32_t(layout::text) + h.text_length) {
    refuse("header fields disagree: line_table_address is " + hex(h.line_table_address) +
           ", but the text of " + std::to_string(h.text_length) + " bytes from " +
           hex(layout::text) + " ends at " + hex(std::uint32_t(layout::text) + h.text_length));
  }
  if (h.entry_count < 1) {
    refuse("header fields disagree: entry_count is " + std::to_string(h.entry_count) +
           ", but a line table holds at least its end entry");
  }
  out.image_end = std::uint32_t(h.line_table_address) + 2 * std::uint32_t(h.entry_count);
  if (out.image_end != layout::image_start + out.image_size) {
    refuse("sizes disagree: the text and line table end at " + hex(out.image_end) +
           ", but the image ends at " + hex(std::uint32_t(layout::image_start + out.image_size)));
  }
  auto text_at = file.begin() + file_offset(layout::text);
  out.text.assign(text_at, text_at + h.text_length);
  out.line_table.resize(std::size_t(h.entry_count));
  for (std::size_t i = 0; i < out.line_table.size(); ++i) {
    out.line_table[i] = get_word(file, h.line_table_address + 2 * std::uint32_t(i));
  }
  auto expected = build_line_table(out.text, layout::text);
  for (std::size_t i = 0; i < std::max(expected.size(), out.line_table.size()); ++i) {
    if (i >= expected.size() || i >= out.line_table.size() || expected[i] != out.line_table[i]) {
      std::string stored = i < out.line_table.size() ? hex(out.line_table[i]) : "missing";
      std::string should = i < expected.size() ? hex(expected[i]) : "no entry (the text has ended)";
      refuse("the line table does not match the text: entry " + std::to_string(i) + " is " +
             stored + ", where the text's line starts give " + should);
    }
  }
  return out;
}

program_contents read_program_file(std::span<const std::uint8_t> file) {
  program_fields fields = inspect_program_file(file);
  return {title_from_field(fields.title), std::move(fields.text)};
}

}  // namespace document
