// foliant extract: the title and the document text of a program file, back as text files; or the
// text as a reader sees it, markup removed.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "document/encoding.h"
#include "document/plain_text.h"
#include "document/program_file.h"
#include "host_io/input_files.h"
#include "host_io/output_files.h"

namespace cli {
namespace {

struct extract_options {
  std::string file;
  std::string folder = ".";
  bool folder_given = false;
  std::string encoding = "utf-8";
  bool force = false;
  bool plain = false;
};

std::vector<std::uint8_t> as_bytes(const std::string& text) { return {text.begin(), text.end()}; }

int run_extract(const extract_options& opts) {
  document::text_encoding encoding{};
  document::parse_encoding(opts.encoding, encoding);
  try {
    auto file = host_io::read_whole_file(opts.file, host_io::program_file_input);
    document::program_contents contents;
    try {
      contents = document::read_program_file(file);
    } catch (const document::not_our_program& error) {
      std::cerr << opts.file << ": " << error.what() << '\n';
      return status_document_error;
    }
    if (opts.plain) contents.text = document::plain_text(contents.text);
    std::vector<std::uint8_t> title, text;
    if (encoding == document::text_encoding::utf8) {
      title = as_bytes(document::cp437_to_utf8(contents.title, true) + "\n");
      text = as_bytes(document::cp437_to_utf8(contents.text, true));
    } else {
      title = contents.title;
      title.insert(title.end(), {'\r', '\n'});
      text = contents.text;
    }
    std::vector<std::filesystem::path> inputs{opts.file};
    if (opts.plain && !opts.folder_given) {
      // For reading and printing: the text alone, on standard output.
      host_io::write_output({host_io::standard_stream, text}, inputs);
      return 0;
    }
    std::filesystem::path folder = opts.folder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      std::cerr << opts.folder << ": cannot make the folder: " << error.message() << '\n';
      return status_document_error;
    }
    std::vector<host_io::output_file> outputs{{folder / "title.txt", title},
                                              {folder / "document.txt", text}};
    host_io::write_outputs_together(outputs, inputs, opts.force);
  } catch (const host_io::output_exists& error) {
    std::cerr << error.what() << "; nothing was written (give --force to replace it)\n";
    return status_document_error;
  } catch (const host_io::file_error& error) {
    std::cerr << error.what() << '\n';
    return status_document_error;
  }
  return 0;
}

}  // namespace

void add_extract_command(CLI::App& app, int& status) {
  auto opts = std::make_shared<extract_options>();
  CLI::App* cmd =
      app.add_subcommand("extract",
                         "Write the title and the document text of a program file to title.txt and "
                         "document.txt, ready for foliant build --title-file");
  cmd->add_option("FILE", opts->file, "A program file made by foliant build")->required();
  CLI::Option* folder =
      cmd->add_option("-o,--output", opts->folder, "The folder to write the two files into")
          ->type_name("DIR");
  cmd->add_option("--encoding", opts->encoding,
                  "utf-8 (each byte as its code page 437 glyph, LF line ends) or cp437 (the bytes "
                  "as the program holds them, CR LF line ends)")
      ->check(CLI::IsMember({"utf-8", "cp437"}));
  cmd->add_flag(
      "--force", opts->force,
      "Replace title.txt and document.txt when they exist (otherwise nothing is written)");
  cmd->add_flag("--plain", opts->plain,
                "The text as a reader sees it, for printing: colour codes and label markers "
                "removed, the 0xFF blank as a blank; written to standard output, or as "
                "document.txt beside title.txt with -o DIR");
  cmd->callback([opts, folder, &status] {
    opts->folder_given = folder->count() > 0;
    status = run_extract(*opts);
  });
}

}  // namespace cli
