// foliant: build, run, extract and inspect self-displaying documents.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "host_io/stop_signals.h"

namespace {

// What was written to standard output must have arrived: a full disk, a closed descriptor or a
// reader that went away is an error, seen at the last write or at close.
int finish_standard_output(int status) {
  errno = 0;
  std::cout.flush();
  bool failed = std::cout.fail();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) failed = true;
  int error = errno;
  if (!failed && close(STDOUT_FILENO) != 0 && errno != EBADF) {
    failed = true;
    error = errno;
  }
  if (!failed) return status;
  std::cerr << "standard output: cannot write"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return status == cli::status_success ? cli::status_document_error : status;
}

int run_foliant(int argc, char** argv) {
  CLI::App app{
      "foliant: turns a title and a text document into an MS-DOS program that displays it, "
      "and runs such programs on Linux",
      "foliant"};
  app.option_defaults()->always_capture_default();
  app.set_version_flag("--version", cli::version_text(), "Print the version and the viewer's size");
  app.require_subcommand(0, 1);
  // Generated files of the build and of an install: hidden from --help.
  std::string generate;
  app.add_option("--generate", generate, "A manual page (man), or the bash or zsh completion")
      ->check(CLI::IsMember({"man", "bash", "zsh"}))
      ->group("");

  int status = cli::status_success;
  cli::add_build_command(app, status);
  cli::add_run_command(app, status);
  cli::add_extract_command(app, status);
  cli::add_info_command(app, status);
  cli::add_html_command(app, status);
  // Set after the commands are added, so that only the top level keeps what it does not know,
  // to name it as an unknown command below.
  app.allow_extras();
  try {
    app.parse(argc, argv);
    if (!app.remaining().empty()) throw CLI::ExtrasError(app.remaining());
  } catch (const CLI::ParseError& error) {
    return cli::report_parse_error(app, error);
  } catch (const std::exception& e) {
    // Every command reports its own errors; this is the last line against an abort.
    std::cerr << "foliant: " << e.what() << '\n';
    return cli::status_document_error;
  }
  if (!generate.empty()) {
    std::cout << (generate == "man"    ? cli::manual_page(app)
                  : generate == "bash" ? cli::bash_completion(app)
                                       : cli::zsh_completion(app));
    return cli::status_success;
  }
  if (app.get_subcommands().empty()) {
    return cli::report_parse_error(app, CLI::RequiredError("A subcommand"));
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  host_io::install_stop_signals();
  return finish_standard_output(run_foliant(argc, argv));
}
