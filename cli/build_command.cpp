// foliant build: a title and a document text become one MS-DOS program file.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "authoring/markdown_document.h"
#include "authoring/page_map.h"
#include "cli/commands.h"
#include "document/encoding.h"
#include "document/host_files.h"
#include "document/program_file.h"
#include "document/validation.h"

namespace cli {
namespace {

constexpr std::size_t errors_shown = 20;

struct build_options {
  bool title_given = false;
  std::string title;
  std::string title_file;
  std::string encoding = "utf-8";
  std::string document;
  std::string output;
  std::string from;  // "text" or "markdown"; by default a .md name is Markdown
  bool transliterate = false;
  bool map = false;
};

bool is_markdown(const build_options& opts) {
  if (!opts.from.empty()) return opts.from == "markdown";
  std::string name = opts.document;
  return name.size() > 3 && (name.ends_with(".md") || name.ends_with(".MD"));
}

void print_page_map(std::span<const std::uint8_t> text) {
  std::cout << authoring::format_page_map(authoring::page_map_of(text));
}

// Prints every warning and the first errors; answers whether there was an error.
bool report(const std::string& file, const std::vector<document::diagnostic>& problems) {
  std::size_t errors = 0;
  for (const auto& problem : problems) {
    if (problem.kind == document::severity::error && ++errors > errors_shown) continue;
    std::cerr << document::format_diagnostic(file, problem) << '\n';
  }
  if (errors > errors_shown) {
    std::cerr << file << ": " << errors - errors_shown << " more errors not shown\n";
  }
  return errors > 0;
}

// A title file holds one line; its line break is no part of the title.
std::vector<std::uint8_t> without_final_line_end(std::vector<std::uint8_t> bytes) {
  if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  return bytes;
}

int run_build(const build_options& opts) {
  document::text_encoding encoding{};
  document::parse_encoding(opts.encoding, encoding);
  bool markdown = is_markdown(opts);
  if (markdown && encoding == document::text_encoding::cp437) {
    std::cerr << "foliant build: a Markdown source is UTF-8; leave out --encoding cp437\n";
    return 1;
  }
  try {
    auto source = document::read_whole_file(opts.document);
    std::optional<std::string> front_title;
    if (markdown) {
      auto converted = authoring::convert_markdown(
          {reinterpret_cast<const char*>(source.data()), source.size()},
          {.transliterate = opts.transliterate});
      if (report(opts.document, converted.problems)) return 1;
      source.assign(converted.text.begin(), converted.text.end());
      front_title = converted.title;
    }
    if (!opts.title_given && opts.title_file.empty() && !front_title) {
      std::cerr << "foliant build: give the title row's text with --title TEXT or --title-file "
                   "FILE"
                << (markdown ? ", or as title: in the front matter" : "") << "\n";
      return 1;
    }
    std::string title_label = opts.title_given            ? "--title"
                              : !opts.title_file.empty() ? opts.title_file
                                                         : opts.document + " (title)";
    std::vector<std::uint8_t> title_source =
        opts.title_given         ? std::vector<std::uint8_t>(opts.title.begin(), opts.title.end())
        : !opts.title_file.empty() ? without_final_line_end(document::read_whole_file(opts.title_file))
                                   : std::vector<std::uint8_t>(front_title->begin(), front_title->end());

    auto title = document::decode_title(title_source, encoding);
    if (report(title_label, title.errors)) return 1;
    try {
      document::make_title_field(title.bytes);
    } catch (const document::build_error& error) {
      report(title_label, {error.as_diagnostic()});
      return 1;
    }
    auto text = document::decode_document(source, encoding);
    if (report(opts.document, text.errors)) return 1;
    if (report(opts.document, document::validate_document(text.bytes))) return 1;

    document::built_program built = document::build_program(title.bytes, text.bytes);
    report(opts.output, built.file_warnings);
    document::write_file_atomically(opts.output, built.file);
    if (opts.map) print_page_map(text.bytes);
  } catch (const document::file_error& error) {
    std::cerr << error.what() << '\n';
    return 1;
  } catch (const document::build_error& error) {
    report(opts.document, {error.as_diagnostic()});
    return 1;
  }
  return 0;
}

}  // namespace

void add_build_command(CLI::App& app, int& status) {
  auto opts = std::make_shared<build_options>();
  CLI::App* cmd = app.add_subcommand(
      "build",
      "Turn a title and a text document into an MS-DOS program file that shows the "
      "document full-screen");
  CLI::Option* title =
      cmd->add_option("--title", opts->title, "The title row's text, at most 80 characters");
  CLI::Option* title_file = cmd->add_option(
      "--title-file", opts->title_file,
      "A file holding the title row's text on one line (its line break is dropped)");
  title->excludes(title_file);
  cmd->add_option("--encoding", opts->encoding,
                  "How the document and title are written: utf-8 (mapped to code page 437; LF or "
                  "CR LF line ends) or cp437 (bytes as they are, CR LF line ends)")
      ->check(CLI::IsMember({"utf-8", "cp437"}))
      ->capture_default_str();
  cmd->add_option("--from", opts->from,
                  "How the document is written: text (the document as it is) or markdown "
                  "(CommonMark with tables, laid out in pages); by default a name ending in .md "
                  "is Markdown")
      ->check(CLI::IsMember({"text", "markdown"}));
  cmd->add_flag("--transliterate", opts->transliterate,
                "Markdown: write characters that code page 437 lacks (such as \u2014 \u201c "
                "\u2026) as the usual look-alikes, and count each kind");
  cmd->add_flag("--map", opts->map,
                "Print the page map once built: each page's Row, its key and its heading");
  cmd->add_option("DOCUMENT", opts->document, "The document text, or a Markdown source")
      ->required();
  cmd->add_option("-o,--output", opts->output, "The program file to write, e.g. GUIDE.EXE")
      ->required();
  cmd->callback([opts, title, &status] {
    opts->title_given = title->count() > 0;
    status = run_build(*opts);
  });
}

}  // namespace cli
