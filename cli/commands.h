// The subcommands of foliant, one file each. A command's callback leaves its exit status in
// `status`.
#pragma once

namespace CLI {
class App;
}

namespace cli {
void add_build_command(CLI::App& app, int& status);
void add_extract_command(CLI::App& app, int& status);
void add_info_command(CLI::App& app, int& status);
void add_run_command(CLI::App& app, int& status);
void add_html_command(CLI::App& app, int& status);
}  // namespace cli
