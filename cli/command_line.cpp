// The usage line, the command list, the version text and the report of a parse error.
#include "cli/command_line.h"

#include <viewer/viewer_layout.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/exit_status.h"
#include "cli/option_facts.h"

namespace cli {
namespace {

std::string value_part(const option_facts& o) {
  if (!o.choices.empty()) {
    std::string joined;
    for (const auto& c : o.choices) joined += (joined.empty() ? "" : "|") + c;
    return joined;
  }
  return o.value_name;
}

std::string usage_item(const option_facts& o) {
  std::string item = o.names.front();
  if (!o.positional && o.takes_value) item += ' ' + value_part(o);
  if (o.repeats) item += " ...";
  return o.required ? item : '[' + item + ']';
}

}  // namespace

std::string command_path(const CLI::App& command) {
  std::string path = command.get_name();
  for (const CLI::App* up = command.get_parent(); up; up = up->get_parent()) {
    path = up->get_name() + (path.empty() ? "" : " " + path);
  }
  return path;
}

std::string usage_line(const CLI::App& command) {
  std::string line = command_path(command);
  if (!subcommands_of(command).empty()) return line + " COMMAND [OPTIONS]";
  auto options = visible_options(command);
  for (const auto& o : options) {
    if (!o.positional) line += ' ' + usage_item(o);
  }
  for (const auto& o : options) {
    if (o.positional) line += ' ' + usage_item(o);
  }
  return line;
}

std::string command_list(const CLI::App& app) {
  std::string list;
  std::size_t width = 0;
  for (const CLI::App* sub : subcommands_of(app)) width = std::max(width, sub->get_name().size());
  for (const CLI::App* sub : subcommands_of(app)) {
    list += "  " + sub->get_name() + std::string(width + 2 - sub->get_name().size(), ' ') +
            sub->get_description() + '\n';
  }
  return list;
}

std::string version_text() {
  using namespace viewer_layout;
  const int first = title_text - image_start;
  const int second = document_header - second_group;
  return std::string("foliant ") + FOLIANT_VERSION + "\nviewer: " + std::to_string(first + second) +
         " fixed bytes (" + std::to_string(first) + " up to the title field, " +
         std::to_string(second) + " in the second group)";
}

int report_usage_error(const CLI::App& command, const std::string& message) {
  std::cerr << message << "usage: " << usage_line(command) << '\n'
            << "\"" << command_path(command) << " --help\" tells more\n";
  return status_usage_error;
}

int report_parse_error(CLI::App& app, const CLI::ParseError& error) {
  std::string kind = error.get_name();
  if (kind == "CallForHelp" || kind == "CallForAllHelp" || kind == "CallForVersion") {
    return app.exit(error);
  }
  // The command the error concerns: the last subcommand that was named, else the app itself.
  const CLI::App* command = &app;
  for (const CLI::App* sub = &app;;) {
    auto named = sub->get_subcommands();
    if (named.empty()) break;
    sub = command = named.back();
  }
  std::string message = error.what();
  if (command == &app && kind == "ExtrasError" && !app.remaining().empty()) {
    const std::string word = app.remaining().front();
    message = word.starts_with('-') ? "there is no option \"" + word + "\""
                                    : "there is no command \"" + word + "\"";
  } else if (command == &app && kind == "RequiredError") {
    message = "give a command";
  }
  std::cerr << command_path(*command) << ": " << message << '\n'
            << "usage: " << usage_line(*command) << '\n';
  if (command == &app) {
    std::cerr << "commands:\n" << command_list(app);
  } else {
    std::cerr << "commands:";
    for (const CLI::App* sub : subcommands_of(app)) std::cerr << ' ' << sub->get_name();
    std::cerr << '\n';
  }
  std::cerr << "\"" << command_path(*command) << (command == &app ? " COMMAND" : "")
            << " --help\" tells more\n";
  return status_usage_error;
}

}  // namespace cli
