// Reading CLI11's options into option_facts.
#include "cli/option_facts.h"

#include <CLI/CLI.hpp>

namespace cli {
namespace {

// A member check describes itself as "{a,b,c}" inside the option's full type name.
std::vector<std::string> choices_in(const std::string& type_name) {
  std::vector<std::string> choices;
  auto open = type_name.find('{');
  auto close = type_name.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return choices;
  std::string list = type_name.substr(open + 1, close - open - 1);
  std::size_t start = 0;
  while (start <= list.size()) {
    auto comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (comma > start) choices.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return choices;
}

}  // namespace

std::vector<option_facts> visible_options(const CLI::App& command) {
  std::vector<option_facts> all;
  for (const CLI::Option* option : command.get_options()) {
    if (option == command.get_help_ptr() || option->get_group().empty()) continue;
    option_facts facts;
    facts.positional = option->nonpositional() == false;
    if (facts.positional) {
      facts.names.push_back(option->get_name(true, false));
    } else {
      for (const auto& s : option->get_snames()) facts.names.push_back("-" + s);
      for (const auto& l : option->get_lnames()) facts.names.push_back("--" + l);
    }
    facts.takes_value = option->get_expected_max() != 0;
    facts.required = option->get_required();
    facts.repeats =
        facts.takes_value && (option->get_expected_max() > 1 ||
                              option->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll);
    std::string type = option->get_type_name();
    facts.value_name = type.substr(0, type.find(':'));
    facts.choices = choices_in(type);
    facts.description = option->get_description();
    if (facts.takes_value && !facts.repeats) facts.default_value = option->get_default_str();
    all.push_back(std::move(facts));
  }
  return all;
}

std::vector<const CLI::App*> subcommands_of(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App* sub) { return !sub->get_name().empty(); });
}

}  // namespace cli
