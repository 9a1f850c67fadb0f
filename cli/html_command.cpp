// foliant html: a program file as one self-contained web page, every screen painted by the
// program itself on the built-in PC.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "document/program_file.h"
#include "host_io/input_files.h"
#include "host_io/output_files.h"
#include "platform/pc/machine.h"
#include "screens/document_page.h"
#include "screens/document_screens.h"

namespace cli {
namespace {

struct html_options {
  std::vector<std::string> files;  // one program file, or the volumes of one document in order
  std::string output;
  bool no_search = false;
};

struct volume {
  std::string file;
  std::vector<std::uint8_t> text;
  screens::document_screens collected;
};

// One program file's screens, or the exit status that stops the command.
int collect(const std::string& name, const html_options& o, volume& v) {
  v.file = name;
  std::vector<std::uint8_t> file;
  try {
    file = host_io::read_whole_file(name, host_io::program_file_input);
    // Only a program file of ours has screens to collect.
    v.text = document::read_program_file(file).text;
  } catch (const host_io::file_error& e) {
    std::cerr << e.what() << "\n";
    return status_document_error;
  } catch (const document::not_our_program& e) {
    std::cerr << name << ": " << e.what() << "\n";
    return status_document_error;
  }
  try {
    v.collected = screens::collect_screens(file, {.search_screens = !o.no_search});
  } catch (const pc::load_error& e) {
    std::cerr << name << ": cannot load: " << e.what() << "\n";
    return status_document_error;
  } catch (const screens::collection_error& e) {
    std::cerr << name << ": " << e.what() << "\n";
    return status_fault;
  }
  return 0;
}

int run_html(const html_options& o) {
  std::vector<volume> volumes(o.files.size());
  for (std::size_t i = 0; i < o.files.size(); ++i)
    if (int status = collect(o.files[i], o, volumes[i]); status != 0) return status;
  std::vector<screens::page_volume> parts;
  for (const volume& v : volumes)
    parts.push_back({&v.collected, v.text, std::filesystem::path(v.file).filename().string()});
  std::string page = screens::document_page(parts);
  try {
    std::vector<std::filesystem::path> inputs(o.files.begin(), o.files.end());
    host_io::write_output(
        {o.output, {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()}}, inputs);
  } catch (const host_io::file_error& e) {
    std::cerr << e.what() << e.place_advice() << "\n";
    return status_document_error;
  }
  return 0;
}

}  // namespace

void add_html_command(CLI::App& app, int& status) {
  auto o = std::make_shared<html_options>();
  CLI::App* cmd = app.add_subcommand(
      "html",
      "Write a program file's document as one self-contained web page that reads like the "
      "program: the screens PgDn, PgUp, Home, End and F1 to F10 reach, as the program paints them");
  cmd->add_option("FILE", o->files,
                  "A program file made by foliant build, or the volumes of one document that "
                  "foliant build --split wrote, in order (NAME1.EXE NAME2.EXE ...): one page "
                  "holds them all, n and p moving between them")
      ->required();
  cmd->add_option("-o,--output", o->output, "The web page to write")
      ->type_name("PAGE.html")
      ->required();
  cmd->add_flag("--no-search", o->no_search,
                "Leave out the search box and the screens only it reaches: a smaller page, made "
                "in a fraction of the time");
  cmd->callback([o, &status] { status = run_html(*o); });
}

}  // namespace cli
