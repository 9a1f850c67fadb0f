// The commands a Markdown text shows its reader to type: the lines of its code blocks and its
// code spans that start with foliant (or mkdir, which the examples use to make a folder), found by
// cmark-gfm so that they are read as a reader sees them.
#pragma once

#include <string>
#include <vector>

namespace examples_test {

struct shown_command {
  std::string text;     // as typed, a trailing "# comment" removed
  int line = 0;         // in the source, from 1
  int block = -1;       // commands of one code block share a number and run in one folder; -1 for a
                        // code span, which runs alone
  bool no_run = false;  // its code block's info string says no-run
};

// Every command of the source, in source order. A code block with the info string "foliant"
// holds document text, not commands.
std::vector<shown_command> shown_commands(const std::string& markdown);

// Why a command cannot be run as it stands, or "" when it can: a synopsis with placeholders
// (FILE.EXE, [options], DIR/...), a mention of a command without its file, a path that exists
// only once foliant is installed.
std::string not_runnable(const shown_command& command);

}  // namespace examples_test
