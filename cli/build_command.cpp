// foliant build: a title and a document text become one MS-DOS program file.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "authoring/markdown_document.h"
#include "authoring/transliteration.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/dos_program_name.h"
#include "cli/exit_status.h"
#include "cli/volume_names.h"
#include "document/builder.h"
#include "document/encoding.h"
#include "document/page_map.h"
#include "host_io/input_files.h"
#include "host_io/output_files.h"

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
  int tab_stop = 0;  // 0: TABs stay as they are
  std::string from;  // "text" or "markdown"; by default a .md name is Markdown
  bool transliterate = false;
  bool strict_characters = false;
  bool map = false;
  bool split = false;  // Markdown too large for one program file: volumes NAME1.EXE, ...
};

constexpr int largest_tab_stop = 80;

// How messages name a document read from standard input, as compilers do.
constexpr const char* standard_input_label = "<stdin>";

bool is_markdown(const build_options& opts) {
  if (!opts.from.empty()) return opts.from == "markdown";
  const std::string& name = opts.document;
  return name.ends_with(".md") || name.ends_with(".MD");
}

// The page map of the document text built from the source.
void print_page_map(const std::vector<std::uint8_t>& source, document::text_encoding encoding) {
  auto text = document::decode_document(source, encoding);
  std::cout << document::format_page_map(document::page_map_of(text.bytes));
}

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

// A program file DOS cannot start by its name still gets built; the reader is told a better name.
void warn_about_dos_name(const std::string& output) {
  if (output == host_io::standard_stream) return;
  std::filesystem::path path = output;
  auto advice = cli::check_dos_program_name(path.filename().string());
  if (!advice) return;
  std::cerr << output << ": warning: DOS cannot start the program by this name: " << advice->problem
            << "; call it " << (path.parent_path() / advice->suggestion).string()
            << ", for instance\n";
}

// Builds every volume and writes them all, or none when one fails.
int build_volumes(const build_options& opts, const std::vector<std::uint8_t>& title_source,
                  document::text_encoding title_encoding, const std::vector<std::string>& volumes) {
  std::vector<std::string> names = volume_names(opts.output, int(volumes.size()));
  std::vector<std::vector<std::uint8_t>> files;
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    auto result = document::build_program(
        title_source, title_encoding,
        {reinterpret_cast<const std::uint8_t*>(volumes[v].data()), volumes[v].size()},
        document::text_encoding::cp437, opts.tab_stop);
    std::vector<document::diagnostic> problems;
    for (const auto& [input, problem] : result.diagnostics) problems.push_back(problem);
    report(names[v], problems);
    if (!result.built()) return status_document_error;
    files.push_back(std::move(result.file));
  }
  std::vector<host_io::output_file> outputs;
  for (std::size_t v = 0; v < files.size(); ++v) outputs.push_back({names[v], files[v]});
  try {
    std::vector<std::filesystem::path> inputs{opts.document};
    if (!opts.title_file.empty()) inputs.push_back(opts.title_file);
    host_io::write_outputs_together(outputs, inputs, true);
  } catch (const host_io::file_error& error) {
    std::cerr << error.what() << '\n';
    return status_document_error;
  }
  for (std::size_t v = 0; v < names.size(); ++v) {
    std::cout << names[v] << '\n';
    if (opts.map)
      print_page_map({volumes[v].begin(), volumes[v].end()}, document::text_encoding::cp437);
  }
  return status_success;
}

int run_build(const build_options& opts, const CLI::App& command) {
  auto usage_error = [&](const std::string& message) {
    return report_usage_error(command, message + "\n");
  };
  document::text_encoding encoding{};
  document::parse_encoding(opts.encoding, encoding);
  bool markdown = is_markdown(opts);
  if (markdown && encoding == document::text_encoding::cp437)
    return usage_error("foliant build: a Markdown source is UTF-8; leave out --encoding cp437");
  if (opts.document == host_io::standard_stream && opts.title_file == host_io::standard_stream)
    return usage_error(
        "foliant build: standard input is named twice, as the document and as --title-file; "
        "give a file for one of them");
  if (opts.split && (!markdown || opts.output == host_io::standard_stream))
    return usage_error(
        "foliant build: --split cuts a Markdown source into program files NAME1.EXE, "
        "NAME2.EXE, ...; give a .md DOCUMENT and -o NAME.EXE");
  std::vector<std::uint8_t> title_source, document_source;
  std::vector<std::string> volumes;
  std::optional<std::string> front_matter_title;
  document::text_encoding document_encoding = encoding;
  std::string document_label =
      opts.document == host_io::standard_stream ? standard_input_label : opts.document;
  std::string title_label = opts.title_given           ? "--title"
                            : !opts.title_file.empty() ? opts.title_file
                                                       : document_label + " (title)";
  try {
    document_source = host_io::read_whole_file(opts.document, host_io::document_input);
    std::string_view source_text(reinterpret_cast<const char*>(document_source.data()),
                                 document_source.size());
    if (markdown) {
      // The Markdown becomes an ordinary document text, code page 437 already; its places are
      // the source's.
      authoring::conversion_options options{.strict_characters = opts.strict_characters};
      if (opts.split)
        options.volume_names = [&](int n) {
          std::vector<std::string> names;
          for (const std::string& name : volume_names(opts.output, n))
            names.push_back(std::filesystem::path(name).filename().string());
          return names;
        };
      auto converted = authoring::convert_markdown(source_text, options);
      report(document_label, converted.problems);
      if (!converted.ok()) return status_document_error;
      document_source.assign(converted.text.begin(), converted.text.end());
      document_encoding = document::text_encoding::cp437;
      volumes = std::move(converted.volumes);
      front_matter_title = converted.title;
    } else if (opts.transliterate && encoding == document::text_encoding::utf8) {
      bool bom = source_text.starts_with("\xEF\xBB\xBF");
      if (bom) source_text.remove_prefix(3);
      authoring::character_check check(false);
      std::string fixed = authoring::fix_text(source_text, check);
      report(document_label, check.problems());
      document_source.assign(fixed.begin(), fixed.end());
    }
    if (!opts.title_given && opts.title_file.empty() && !front_matter_title)
      return usage_error(
          std::string("foliant build: give the title row's text with --title TEXT or --title-file "
                      "FILE") +
          (markdown ? ", or as title: in the front matter" : ""));
    if (opts.title_given)
      title_source.assign(opts.title.begin(), opts.title.end());
    else if (!opts.title_file.empty())
      title_source = without_final_line_end(
          host_io::read_whole_file(opts.title_file, host_io::title_file_input));
    else
      title_source.assign(front_matter_title->begin(), front_matter_title->end());
    bool near_forms = markdown ? !opts.strict_characters : opts.transliterate;
    if (near_forms && (opts.title_given || !opts.title_file.empty()) &&
        encoding == document::text_encoding::utf8) {
      // A title typed for a document whose characters take near forms takes them too.
      authoring::character_check check(false);
      std::string fixed = authoring::fix_text(
          {reinterpret_cast<const char*>(title_source.data()), title_source.size()}, check);
      report(title_label, check.problems());
      title_source.assign(fixed.begin(), fixed.end());
    }
  } catch (const host_io::file_error& error) {
    std::cerr << error.what() << '\n';
    return status_document_error;
  }
  if (opts.split) return build_volumes(opts, title_source, encoding, volumes);
  warn_about_dos_name(opts.output);

  auto result = document::build_program(title_source, encoding, document_source, document_encoding,
                                        opts.tab_stop);
  std::map<document::build_input, std::vector<document::diagnostic>> by_input;
  for (const auto& [input, problem] : result.diagnostics) by_input[input].push_back(problem);
  report(title_label, by_input[document::build_input::title]);
  report(document_label, by_input[document::build_input::document]);
  report(opts.output, by_input[document::build_input::program_file]);
  if (!result.built()) return status_document_error;
  try {
    std::vector<std::filesystem::path> inputs{opts.document};
    if (!opts.title_file.empty()) inputs.push_back(opts.title_file);
    host_io::write_output({opts.output, result.file}, inputs);
  } catch (const host_io::file_error& error) {
    std::cerr << error.what() << '\n';
    return status_document_error;
  }
  if (opts.map) print_page_map(document_source, document_encoding);
  return status_success;
}

}  // namespace

void add_build_command(CLI::App& app, int& status) {
  auto opts = std::make_shared<build_options>();
  CLI::App* cmd = app.add_subcommand(
      "build",
      "Turn a title and a text document into an MS-DOS program file that shows the "
      "document full-screen");
  CLI::Option* title =
      cmd->add_option("--title", opts->title, "The title row's text, at most 80 characters")
          ->type_name("TEXT");
  CLI::Option* title_file =
      cmd->add_option("--title-file", opts->title_file,
                      "A file holding the title row's text on one line (its line break is dropped)")
          ->type_name("FILE");
  title->excludes(title_file);
  cmd->add_option("--encoding", opts->encoding,
                  "How the document and title are written: utf-8 (mapped to code page 437; LF or "
                  "CR LF line ends) or cp437 (bytes as they are, CR LF line ends)")
      ->check(CLI::IsMember({"utf-8", "cp437"}));
  cmd->add_option("--tabs", opts->tab_stop,
                  "Expand every TAB to blanks up to the next stop, stops N columns apart (1 to " +
                      std::to_string(largest_tab_stop) + "); 0 keeps TABs, which show as a glyph")
      ->type_name("N")
      ->check(CLI::Range(0, largest_tab_stop).description(""));
  cmd->add_option("--from", opts->from,
                  "How the document is written: text (the document as it is) or markdown "
                  "(CommonMark with tables, laid out in pages); by default a name ending in .md "
                  "is Markdown")
      ->check(CLI::IsMember({"text", "markdown"}));
  CLI::Option* transliterate = cmd->add_flag(
      "--transliterate", opts->transliterate,
      "Plain text: write characters that code page 437 lacks (such as \u2014 \u201c \u2026) as "
      "their near forms, or as a small square when there is none, with a warning for each "
      "kind; Markdown does so always");
  cmd->add_flag("--strict-characters", opts->strict_characters,
                "Markdown: a character that code page 437 lacks is an error at its place, rather "
                "than its near form")
      ->excludes(transliterate);
  cmd->add_flag("--split", opts->split,
                "Markdown too large for one program file: write volumes NAME1.EXE, NAME2.EXE, ... "
                "for -o NAME.EXE, cut at part or page headings, each opening with a page that "
                "lists them all");
  cmd->add_flag("--map", opts->map,
                "Print the page map once built: each page's Row, its key and its heading");
  cmd->add_option("DOCUMENT", opts->document,
                  "The document text or a Markdown source; - reads it from standard input")
      ->required();
  cmd->add_option("-o,--output", opts->output,
                  "The program file to write, e.g. GUIDE.EXE; - writes it to standard output")
      ->type_name("FILE")
      ->required();
  cmd->callback([opts, title, &status, cmd] {
    opts->title_given = title->count() > 0;
    status = run_build(*opts, *cmd);
  });
}

}  // namespace cli
