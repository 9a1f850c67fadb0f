// What foliant knows about its own command line: the usage line and the command list of any
// (sub)command, its version text, and how a parse error is reported. The manual page and the
// shell completions are written from the same CLI::App objects, so an option added to a command
// appears in all of them.
#pragma once

#include <iosfwd>
#include <string>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace cli {

// "foliant build [--title TEXT] ... -o FILE DOCUMENT": options in brackets unless required,
// positionals last.
std::string usage_line(const CLI::App& command);

// "foliant run ..." as the command's full name.
std::string command_path(const CLI::App& command);

// One line per subcommand of the top-level app: its name and description.
std::string command_list(const CLI::App& app);

// "foliant 2.2" and the viewer's fixed size.
std::string version_text();

// Help and --version print as asked (status 0); every other parse error prints its message, the
// usage line of the command it concerns and the list of commands on standard error and gives the
// usage error status.
int report_parse_error(CLI::App& app, const CLI::ParseError& error);

// A usage error found by a command itself, after parsing: the message (whole lines, each ending
// in a newline), the command's usage line and where to read more, on standard error. Returns the
// usage error status.
int report_usage_error(const CLI::App& command, const std::string& message);

// Hidden options of the top-level app that print the manual page and the completions.
std::string manual_page(const CLI::App& app);
std::string bash_completion(const CLI::App& app);
std::string zsh_completion(const CLI::App& app);

}  // namespace cli
