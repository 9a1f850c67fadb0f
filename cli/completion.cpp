// bash and zsh completion for foliant, written from the commands' own option definitions.
#include <CLI/CLI.hpp>
#include <sstream>

#include "cli/command_line.h"
#include "cli/option_facts.h"

namespace cli {
namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Inside single quotes in a shell script.
std::string single_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A zsh _arguments description: brackets and colons have meanings there.
std::string zsh_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// What a value is completed with: its choices, files for FILE or a file name such as PAGE.html,
// folders for DIR, else nothing.
enum class value_kind { choices, file, folder, other };

value_kind kind_of(const option_facts& o) {
  if (!o.choices.empty()) return value_kind::choices;
  if (o.value_name == "FILE" || o.value_name.find('.') != std::string::npos)
    return value_kind::file;
  if (o.value_name == "DIR") return value_kind::folder;
  return value_kind::other;
}

}  // namespace

std::string bash_completion(const CLI::App& app) {
  std::ostringstream out;
  std::vector<std::string> commands;
  for (const CLI::App* sub : subcommands_of(app)) commands.push_back(sub->get_name());
  out << "# bash completion for foliant\n"
      << "_foliant() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      << "  if [[ $COMP_CWORD -eq 1 ]]; then\n"
      << "    COMPREPLY=($(compgen -W '" << joined(commands) << " --help --version' -- \"$cur\"))\n"
      << "    return\n"
      << "  fi\n"
      << "  case \"${COMP_WORDS[1]} $prev\" in\n";
  for (const CLI::App* sub : subcommands_of(app)) {
    for (const auto& o : visible_options(*sub)) {
      if (o.positional || !o.takes_value) continue;
      std::vector<std::string> patterns;
      for (const auto& name : o.names)
        patterns.push_back("\"" + sub->get_name() + " " + name + "\"");
      std::string cases;
      for (const auto& p : patterns) cases += (cases.empty() ? "" : "|") + p;
      out << "    " << cases << ")\n";
      switch (kind_of(o)) {
        case value_kind::choices:
          out << "      COMPREPLY=($(compgen -W '" << joined(o.choices) << "' -- \"$cur\"))\n";
          break;
        case value_kind::file:
          out << "      COMPREPLY=($(compgen -f -- \"$cur\"))\n";
          break;
        case value_kind::folder:
          out << "      COMPREPLY=($(compgen -d -- \"$cur\"))\n";
          break;
        case value_kind::other:
          out << "      COMPREPLY=()\n";
          break;
      }
      out << "      return ;;\n";
    }
  }
  out << "  esac\n"
      << "  case ${COMP_WORDS[1]} in\n";
  for (const CLI::App* sub : subcommands_of(app)) {
    std::vector<std::string> names{"--help"};
    for (const auto& o : visible_options(*sub)) {
      if (!o.positional) names.insert(names.end(), o.names.begin(), o.names.end());
    }
    out << "    " << sub->get_name() << ")\n"
        << "      if [[ $cur == -* ]]; then\n"
        << "        COMPREPLY=($(compgen -W '" << joined(names) << "' -- \"$cur\"))\n"
        << "      else\n"
        << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        << "      fi ;;\n";
  }
  out << "  esac\n"
      << "}\n"
      << "complete -o filenames -F _foliant foliant\n";
  return out.str();
}

std::string zsh_completion(const CLI::App& app) {
  std::ostringstream out;
  out << "#compdef foliant\n"
      << "# zsh completion for foliant\n"
      << "_foliant() {\n"
      << "  local -a commands\n"
      << "  commands=(\n";
  for (const CLI::App* sub : subcommands_of(app)) {
    out << "    " << single_quoted(sub->get_name() + ":" + sub->get_description()) << '\n';
  }
  out << "  )\n"
      << "  if (( CURRENT == 2 )); then\n"
      << "    _describe 'command' commands\n"
      << "    _arguments '--help[Print help]' '--version[Print the version]'\n"
      << "    return\n"
      << "  fi\n"
      << "  local command=$words[2]\n"
      << "  shift words\n"
      << "  (( CURRENT-- ))\n"
      << "  case $command in\n";
  for (const CLI::App* sub : subcommands_of(app)) {
    out << "    " << sub->get_name() << ")\n"
        << "      _arguments \\\n"
        << "        '(- *)--help[Print help]' \\\n";
    for (const auto& o : visible_options(*sub)) {
      std::string value;
      if (o.takes_value) {
        std::string action = kind_of(o) == value_kind::choices  ? "(" + joined(o.choices) + ")"
                             : kind_of(o) == value_kind::file   ? "_files"
                             : kind_of(o) == value_kind::folder ? "_files -/"
                                                                : " ";
        value = ":" + zsh_text(o.value_name) + ":" + action;
      }
      std::string description = zsh_text(o.description);
      if (o.positional) {
        out << "        " << single_quoted("1:" + zsh_text(o.names.front()) + ":_files") << " \\\n";
        continue;
      }
      std::string repeat = o.repeats ? "*" : "";
      for (const auto& name : o.names) {
        out << "        " << single_quoted(repeat + name + "[" + description + "]" + value)
            << " \\\n";
      }
    }
    out << "        && return 0 ;;\n";
  }
  out << "  esac\n"
      << "}\n"
      << "_foliant \"$@\"\n";
  return out.str();
}

}  // namespace cli
