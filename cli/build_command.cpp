// foliant build: a title and a document text become one MS-DOS program file.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "document/builder.h"
#include "document/encoding.h"
#include "document/host_files.h"
#include "document/output_files.h"

namespace cli {
namespace {

constexpr std::size_t diagnostics_shown = 20;  // of each kind

struct build_options {
  bool title_given = false;
  std::string title;
  std::string title_file;
  std::string encoding = "utf-8";
  std::string document;
  std::string output;
};

// Prints the first errors and warnings of one input, and how many more of each there were.
void report(const std::string& file, const std::vector<document::diagnostic>& problems) {
  std::size_t errors = 0, warnings = 0;
  for (const auto& problem : problems) {
    std::size_t& seen = problem.kind == document::severity::error ? errors : warnings;
    if (++seen > diagnostics_shown) continue;
    std::cerr << document::format_diagnostic(file, problem) << '\n';
  }
  if (errors > diagnostics_shown) {
    std::cerr << file << ": ... and " << errors - diagnostics_shown << " more errors\n";
  }
  if (warnings > diagnostics_shown) {
    std::cerr << file << ": ... and " << warnings - diagnostics_shown << " more warnings\n";
  }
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
  if (!opts.title_given && opts.title_file.empty()) {
    std::cerr
        << "foliant build: give the title row's text with --title TEXT or --title-file FILE\n";
    return 1;
  }
  std::vector<std::uint8_t> title_source, document_source;
  try {
    title_source = opts.title_given
                       ? std::vector<std::uint8_t>(opts.title.begin(), opts.title.end())
                       : without_final_line_end(document::read_whole_file(
                             opts.title_file, document::title_file_input));
    document_source = document::read_whole_file(opts.document, document::document_input);
  } catch (const document::file_error& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }

  auto result = document::build_program(title_source, document_source, encoding);
  std::map<document::build_input, std::vector<document::diagnostic>> by_input;
  for (const auto& [input, problem] : result.diagnostics) by_input[input].push_back(problem);
  report(opts.title_given ? "--title" : opts.title_file, by_input[document::build_input::title]);
  report(opts.document, by_input[document::build_input::document]);
  report(opts.output, by_input[document::build_input::program_file]);
  if (!result.built()) return 1;
  try {
    std::vector<std::filesystem::path> inputs{opts.document};
    if (!opts.title_given) inputs.push_back(opts.title_file);
    document::write_output({opts.output, result.file}, inputs);
  } catch (const document::file_error& error) {
    std::cerr << error.what() << '\n';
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
  cmd->add_option("DOCUMENT", opts->document, "The document text")->required();
  cmd->add_option("-o,--output", opts->output, "The program file to write, e.g. GUIDE.EXE")
      ->required();
  cmd->callback([opts, title, &status] {
    opts->title_given = title->count() > 0;
    status = run_build(*opts);
  });
}

}  // namespace cli
