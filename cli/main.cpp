// foliant: build, run, extract and inspect self-displaying documents.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{
      "foliant: turns a title and a text document into an MS-DOS program that displays it, "
      "and runs such programs on Linux"};
  app.require_subcommand(1);
  int status = 0;
  cli::add_build_command(app, status);
  cli::add_run_command(app, status);
  cli::add_extract_command(app, status);
  cli::add_info_command(app, status);
  cli::add_html_command(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    // Every command reports its own errors; this is the last line against an abort.
    std::cerr << "foliant: " << e.what() << '\n';
    return 1;
  }
  return status;
}
