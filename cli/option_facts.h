// The facts about an option that the usage line, the manual page and the completions share, read
// from CLI11's option objects.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace cli {

struct option_facts {
  std::vector<std::string> names;  // "-o", "--output"; for a positional its name alone
  bool positional = false;
  bool takes_value = false;
  bool required = false;
  bool repeats = false;
  std::string value_name;            // "FILE", "N"
  std::vector<std::string> choices;  // from a member check: "json", "text"
  std::string description;
  std::string default_value;  // empty when there is none worth showing
};

// The options a reader sees, in the order they were added: neither hidden nor --help.
std::vector<option_facts> visible_options(const CLI::App& command);

// The named subcommands, in the order they were added.
std::vector<const CLI::App*> subcommands_of(const CLI::App& app);

}  // namespace cli
