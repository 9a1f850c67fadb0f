// foliant info: what a program file holds: its sizes, MZ fields, image map and document figures.
#include <viewer/viewer_layout.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "binary/hex.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "document/encoding.h"
#include "document/markup.h"
#include "document/page_map.h"
#include "document/program_file.h"
#include "document/segment_limits.h"
#include "document/statistics.h"
#include "host_io/input_files.h"

namespace cli {
namespace {

using nlohmann::json;

struct info_options {
  std::string file;
  bool as_json = false;
};

using binary::hex;

// A label character as text: itself when printable, else its byte in hex.
std::string label_character(std::uint8_t label) {
  return label >= 0x20 && label < 0x7F ? std::string(1, char(label)) : hex(label, 2);
}

// "F1" for the key that reaches the label, "none" when no key does.
std::string key_name(std::uint8_t label) {
  int key = document::label_function_key(label);
  return key == 0 ? std::string("none") : "F" + std::to_string(key);
}

// Lines as the status row's Row field counts them, from 1, beside the indexes from 0 in JSON.
json rows_of(const std::vector<int>& line_indexes) {
  json rows = json::array();
  for (int line : line_indexes) rows.push_back({{"row", line + 1}, {"line_index", line}});
  return rows;
}

struct title_shape {
  int leading_nul = 0;
  int characters = 0;
  int trailing_nul = 0;
  std::string text;  // UTF-8
};

title_shape shape_of(const document::title_field& field) {
  title_shape shape;
  auto title = document::title_from_field(field);
  while (shape.leading_nul < int(field.size()) && field[shape.leading_nul] == 0)
    ++shape.leading_nul;
  shape.characters = int(title.size());
  if (title.empty()) shape.leading_nul = int(field.size()) / 2;  // as an empty title is centred
  shape.trailing_nul = int(field.size()) - shape.leading_nul - shape.characters;
  shape.text = document::cp437_to_utf8(title, true);
  return shape;
}

json to_json(const document::program_fields& f, const document::document_statistics& s) {
  namespace layout = viewer_layout;
  title_shape title = shape_of(f.title);
  json by_attribute = json::object();
  for (auto [attribute, count] : s.colour_codes_by_attribute)
    by_attribute[hex(attribute, 2)] = count;
  json markers = json::array();
  for (const auto& m : s.label_markers) {
    markers.push_back({{"row", m.line + 1},
                       {"line_index", m.line},
                       {"label", label_character(m.label)},
                       {"key", key_name(m.label)}});
  }
  return {{"file_size", f.file_size},
          {"image_size", f.image_size},
          {"mz",
           {{"last_page_bytes", f.mz.last_page_bytes},
            {"512_byte_pages", f.mz.pages},
            {"relocations", f.mz.relocations},
            {"header_paragraphs", f.mz.header_paragraphs},
            {"minimum_extra", f.mz.minimum_extra},
            {"maximum_extra", f.mz.maximum_extra},
            {"initial_ss", f.mz.initial_ss},
            {"initial_sp", f.mz.initial_sp},
            {"checksum", f.mz.checksum},
            {"initial_ip", f.mz.initial_ip},
            {"initial_cs", f.mz.initial_cs},
            {"relocation_table", f.mz.relocation_table},
            {"overlay", f.mz.overlay}}},
          {"positions",
           {{"title_text", layout::title_text},
            {"document_header", layout::document_header},
            {"text", layout::text},
            {"line_table", f.header.line_table_address},
            {"image_end", f.image_end},
            {"stack_limit", document::stack_limit},
            {"stack_top", document::stack_top}}},
          {"stack_reserve", document::stack_reserve},
          {"free_below_stack", std::int64_t(document::stack_limit) - std::int64_t(f.image_end)},
          {"free_below_stack_top", std::int64_t(document::stack_top) - std::int64_t(f.image_end)},
          {"header",
           {{"text_length", f.header.text_length},
            {"entry_count", f.header.entry_count},
            {"line_table_address", f.header.line_table_address}}},
          {"title",
           {{"text", title.text},
            {"leading_nul", title.leading_nul},
            {"characters", title.characters},
            {"trailing_nul", title.trailing_nul}}},
          {"statistics",
           {{"lines", s.lines},
            {"empty_lines", s.empty_lines},
            {"longest_line",
             {{"length", s.longest_line_length},
              {"row", s.longest_line + 1},
              {"line_index", s.longest_line}}},
            {"wide_lines", s.wide_lines},
            {"wide_only_through_trailing_blanks", s.wide_only_through_trailing_blanks},
            {"wide_lines_with_text_past_column_80", rows_of(s.wide_lines_with_text_past_column_80)},
            {"leading_colour_code",
             s.leading_colour_code ? json(hex(*s.leading_colour_code, 2)) : json(nullptr)},
            {"colour_codes", s.colour_codes},
            {"colour_codes_by_attribute", by_attribute},
            {"colour_code_past_column_80_lines", rows_of(s.colour_code_past_column_80_lines)},
            {"label_markers", markers},
            {"escaped_tildes", s.escaped_tildes},
            {"shown_tilde_lines", rows_of(s.shown_tilde_lines)},
            {"dropped_tilde_lines", rows_of(s.dropped_tilde_lines)},
            {"form_feeds", s.form_feeds},
            {"high_bytes", s.high_bytes},
            {"ff_bytes", s.ff_bytes},
            {"nul_bytes", s.nul_bytes},
            {"tab_bytes", s.tab_bytes},
            {"eof_bytes", s.eof_bytes}}}};
}

// Distinct lines as rows from 1, the first 30 of them; a line that appears several times is named
// once.
std::string line_list(const std::vector<int>& lines) {
  constexpr std::size_t shown = 30;
  std::vector<int> distinct;
  for (int line : lines) {
    if (distinct.empty() || distinct.back() != line) distinct.push_back(line);
  }
  std::string out;
  for (std::size_t i = 0; i < distinct.size() && i < shown; ++i) {
    out += (i == 0 ? "" : ", ") + std::to_string(distinct[i] + 1);
  }
  if (distinct.size() > shown) out += ", ... (" + std::to_string(distinct.size()) + " lines)";
  return out;
}

void print_text(const std::string& name, const document::program_fields& f,
                const document::document_statistics& s) {
  namespace layout = viewer_layout;
  title_shape title = shape_of(f.title);
  auto& out = std::cout;
  out << name << ": " << f.file_size << " bytes, image " << f.image_size << " bytes\n";
  out << "MZ header: last-page bytes " << f.mz.last_page_bytes << ", 512-byte pages " << f.mz.pages
      << ", relocations " << f.mz.relocations << ", header paragraphs " << f.mz.header_paragraphs
      << ", minimum extra paragraphs " << f.mz.minimum_extra << ", maximum extra "
      << hex(f.mz.maximum_extra) << ", SS:SP " << hex(f.mz.initial_ss) << ':'
      << hex(f.mz.initial_sp) << ", CS:IP " << hex(f.mz.initial_cs) << ':' << hex(f.mz.initial_ip)
      << ", checksum " << f.mz.checksum << ", relocation table " << hex(f.mz.relocation_table)
      << ", overlay " << f.mz.overlay << '\n';
  out << "title field   " << hex(layout::title_text) << "  80 bytes: " << title.leading_nul
      << " NUL, " << title.characters << " characters, " << title.trailing_nul << " NUL: \""
      << title.text << "\"\n";
  out << "header        " << hex(layout::document_header) << "  text_length "
      << f.header.text_length << " (" << hex(f.header.text_length) << "), entry_count "
      << f.header.entry_count << ", line_table_address " << hex(f.header.line_table_address)
      << '\n';
  out << "text          " << hex(layout::text) << "  " << f.header.text_length << " bytes\n";
  out << "line table    " << hex(f.header.line_table_address) << "  " << f.header.entry_count
      << " entries\n";
  out << "image end     " << hex(f.image_end) << '\n';
  out << "free room     " << std::int64_t(document::stack_limit) - std::int64_t(f.image_end)
      << " bytes up to " << hex(document::stack_limit) << " (the " << document::stack_reserve
      << "-byte stack reserve below " << hex(document::stack_top) << " not counted), "
      << std::int64_t(document::stack_top) - std::int64_t(f.image_end) << " up to "
      << hex(document::stack_top) << '\n';

  out << "document (lines from 1, as the status row's Row counts them):\n";
  out << "  lines " << s.lines << ", empty " << s.empty_lines << '\n';
  if (s.longest_line >= 0) {
    out << "  longest line " << s.longest_line_length << " bytes before its CR LF (line "
        << s.longest_line + 1 << ")\n";
  }
  out << "  lines wider than 80 shown columns " << s.wide_lines << ", "
      << s.wide_only_through_trailing_blanks << " of them only through trailing blanks";
  if (!s.wide_lines_with_text_past_column_80.empty()) {
    out << "; text past column 80 in lines " << line_list(s.wide_lines_with_text_past_column_80);
  }
  out << '\n';
  out << "  leading colour code "
      << (s.leading_colour_code ? hex(*s.leading_colour_code, 2) : std::string("none")) << '\n';
  out << "  colour codes " << s.colour_codes;
  if (!s.colour_codes_by_attribute.empty()) {
    out << ":";
    for (auto [attribute, count] : s.colour_codes_by_attribute) {
      out << ' ' << hex(attribute, 2) << " x" << count;
    }
  }
  out << '\n';
  if (!s.colour_code_past_column_80_lines.empty()) {
    out << "  colour codes after the 80th shown column in lines "
        << line_list(s.colour_code_past_column_80_lines) << '\n';
  }
  out << "  label markers " << s.label_markers.size();
  for (std::size_t i = 0; i < s.label_markers.size(); ++i) {
    const auto& m = s.label_markers[i];
    int key = document::label_function_key(m.label);
    out << (i == 0 ? ": " : ", ")
        << (key ? "F" + std::to_string(key) : "\"" + label_character(m.label) + "\" (no key)")
        << " at " << m.line + 1;
  }
  out << '\n';
  out << "  escaped tildes " << s.escaped_tildes << ", tildes shown as themselves "
      << s.shown_tilde_lines.size();
  if (!s.shown_tilde_lines.empty()) out << " (lines " << line_list(s.shown_tilde_lines) << ')';
  out << ", tildes before a single hex digit " << s.dropped_tilde_lines.size();
  if (!s.dropped_tilde_lines.empty()) out << " (lines " << line_list(s.dropped_tilde_lines) << ')';
  out << '\n';
  out << "  form feeds " << s.form_feeds << ", bytes 0x80 and up " << s.high_bytes << ", 0xFF "
      << s.ff_bytes << ", NUL " << s.nul_bytes << ", TAB " << s.tab_bytes << ", 0x1A "
      << s.eof_bytes << '\n';
}

int run_info(const info_options& opts) {
  try {
    auto file = host_io::read_whole_file(opts.file, host_io::program_file_input);
    document::program_fields fields;
    try {
      fields = document::inspect_program_file(file);
    } catch (const document::not_our_program& error) {
      std::cerr << opts.file << ": " << error.what() << '\n';
      return status_document_error;
    }
    auto stats = document::compute_statistics(fields.text);
    auto pages = document::page_map_of(fields.text);
    if (opts.as_json) {
      json report = to_json(fields, stats);
      report["file"] = opts.file;
      report["pages"] = json::array();
      for (const auto& page : pages)
        report["pages"].push_back({{"row", page.row},
                                   {"key", document::key_of_label(page.label)},
                                   {"heading", page.heading}});
      // A file name need not be UTF-8; its other bytes show as U+FFFD.
      std::cout << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
      print_text(opts.file, fields, stats);
      if (!pages.empty()) std::cout << "pages\n" << document::format_page_map(pages);
    }
  } catch (const host_io::file_error& error) {
    std::cerr << error.what() << '\n';
    return status_document_error;
  }
  return 0;
}

}  // namespace

void add_info_command(CLI::App& app, int& status) {
  auto opts = std::make_shared<info_options>();
  CLI::App* cmd = app.add_subcommand(
      "info", "Show a program file's sizes, MZ header, image map, free room and document figures");
  cmd->add_option("FILE", opts->file, "A program file made by foliant build")->required();
  cmd->add_flag("--json", opts->as_json, "Print the same as one JSON object");
  cmd->callback([opts, &status] { status = run_info(*opts); });
}

}  // namespace cli
