#include "tests/examples/shown_commands.h"

#include <cmark-gfm.h>

#include <memory>
#include <regex>
#include <sstream>

namespace examples_test {
namespace {

std::string trimmed(const std::string& s) {
  std::size_t from = s.find_first_not_of(" \t");
  std::size_t to = s.find_last_not_of(" \t");
  return from == std::string::npos ? "" : s.substr(from, to - from + 1);
}

// The command without a trailing comment: a # after a blank, outside quotes.
std::string without_comment(const std::string& line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '#' && i > 0 && line[i - 1] == ' ') {
      return trimmed(line.substr(0, i));
    }
  }
  return trimmed(line);
}

bool is_command(const std::string& line) {
  return line.rfind("foliant ", 0) == 0 || line == "foliant" || line.rfind("mkdir ", 0) == 0;
}

// Words as the shell splits them, quotes removed; `unquoted` receives the text outside quotes.
std::vector<std::string> words_of(const std::string& command, std::string& unquoted) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : command) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        word += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      in_word = true;
      continue;
    }
    unquoted += c;
    if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

}  // namespace

std::vector<shown_command> shown_commands(const std::string& markdown) {
  std::unique_ptr<cmark_node, decltype(&cmark_node_free)> document(
      cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT), cmark_node_free);
  std::vector<shown_command> commands;
  int blocks = 0;
  std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> it(cmark_iter_new(document.get()),
                                                             cmark_iter_free);
  for (cmark_event_type event; (event = cmark_iter_next(it.get())) != CMARK_EVENT_DONE;) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(it.get());
    cmark_node_type type = cmark_node_get_type(node);
    const char* literal = cmark_node_get_literal(node);
    if (!literal) continue;
    if (type == CMARK_NODE_CODE_BLOCK) {
      const char* info = cmark_node_get_fence_info(node);
      std::istringstream info_words(info ? info : "");
      std::vector<std::string> attributes;
      for (std::string w; info_words >> w;) attributes.push_back(w);
      if (!attributes.empty() && attributes.front() == "foliant") continue;
      bool no_run = false;
      for (const std::string& a : attributes) no_run = no_run || a == "no-run";
      int length = 0, offset = 0;
      char fence = 0;
      int first = cmark_node_get_start_line(node) +
                  (cmark_node_get_fenced(node, &length, &offset, &fence) ? 1 : 0);
      int block = blocks++;
      std::istringstream lines(literal);
      int n = 0;
      for (std::string line; std::getline(lines, line); ++n) {
        std::string command = without_comment(line);
        // A block marked no-run shows its commands whatever they start with (C:\>GUIDE).
        if (is_command(command) || (no_run && !command.empty()))
          commands.push_back({command, first + n, block, no_run});
      }
    } else if (type == CMARK_NODE_CODE) {
      std::string command = trimmed(literal);
      cmark_node* parent = cmark_node_parent(node);
      if (is_command(command))
        commands.push_back({command, parent ? cmark_node_get_start_line(parent) : 0, -1, false});
    }
  }
  return commands;
}

std::string not_runnable(const shown_command& command) {
  static const std::regex placeholder(
      R"(^(FILE|DIR|TEXT|N|SCRIPT|DOCUMENT|PAGE|TARGET|SECONDS|LPTn|NAME|COMMAND)(\..*)?$)");
  static const std::regex input_file(R"(.*\.(exe|EXE|md|txt)$)");
  std::string unquoted;
  std::vector<std::string> words = words_of(command.text, unquoted);
  if (unquoted.find_first_of("[]|") != std::string::npos ||
      unquoted.find("...") != std::string::npos)
    return "a synopsis, with [ ], | or ...";
  for (const std::string& word : words) {
    std::string part;
    std::istringstream parts(word);
    while (std::getline(parts, part, '/'))
      for (std::size_t from = 0;;) {
        std::size_t to = part.find_first_of("=,", from);
        if (std::regex_match(part.substr(from, to - from), placeholder))
          return "a synopsis, with the placeholder " + word;
        if (to == std::string::npos) break;
        from = to + 1;
      }
    if (word.rfind("/usr/", 0) == 0) return "a path that exists once foliant is installed";
  }
  if (words.front() != "foliant") return "";
  if (words.size() == 1) return "the name of the command alone";
  if (words[1].back() == ':') return "a message that foliant prints";
  static const std::regex needs_file("build|run|extract|info|html");
  bool names_file = false;
  for (const std::string& word : words)
    names_file = names_file || std::regex_match(word, input_file);
  if (std::regex_match(words[1], needs_file) && !names_file)
    return "a mention of foliant " + words[1] + " without its file";
  return "";
}

}  // namespace examples_test
