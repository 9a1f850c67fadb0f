// foliant html: a program file as one self-contained web page, every screen painted by the
// program itself on the built-in PC.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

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
};

// The screens of one program file, or the exit status that stops the command.
int collect(const std::string& name, std::vector<screens::document_screen>& collected) {
  std::vector<std::uint8_t> file;
  try {
    file = host_io::read_whole_file(name, host_io::program_file_input);
    // Only a program file of ours has screens to collect.
    document::read_program_file(file);
  } catch (const host_io::file_error& e) {
    std::cerr << e.what() << "\n";
    return status_document_error;
  } catch (const document::not_our_program& e) {
    std::cerr << name << ": " << e.what() << "\n";
    return status_document_error;
  }
  try {
    collected = screens::collect_screens(file);
  } catch (const pc::load_error& e) {
    std::cerr << name << ": cannot load: " << e.what() << "\n";
    return status_document_error;
  } catch (const screens::collection_error& e) {
    std::cerr << name << ": " << e.what() << "\n";
    return status_fault;
  }
  return status_success;
}

int run_html(const html_options& o) {
  // Volumes go on one page one after another: PgDn on a volume's last screen leads to the next
  // volume's first, and PgUp back.
  constexpr int page_down = 0, page_up = 1, end = 3;
  std::vector<screens::document_screen> all;
  std::string names;
  int last_screen = -1;  // of the volume before
  for (const std::string& name : o.files) {
    std::vector<screens::document_screen> collected;
    if (int status = collect(name, collected); status != status_success) return status;
    int first = int(all.size());
    for (auto& screen : collected)
      for (int& next : screen.next) next += first;
    if (last_screen >= 0 && !collected.empty()) {
      all[std::size_t(last_screen)].next[page_down] = first;
      collected.front().next[page_up] = last_screen;
    }
    if (!collected.empty()) last_screen = collected.front().next[end];
    all.insert(all.end(), collected.begin(), collected.end());
    names += (names.empty() ? "" : ", ") + std::filesystem::path(name).filename().string();
  }

  std::string page = screens::document_page(all, names);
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
                  "A program file made by foliant build, or the volumes of one document in "
                  "order (NAME1.EXE NAME2.EXE ...), put on the page one after another")
      ->required();
  cmd->add_option("-o,--output", o->output, "The web page to write")
      ->type_name("PAGE.html")
      ->required();
  cmd->callback([o, &status] { status = run_html(*o); });
}

}  // namespace cli
