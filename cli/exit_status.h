// The exit statuses of foliant, one table for the commands, their messages and the manual page.
#pragma once

namespace cli {

inline constexpr int status_success = 0;
inline constexpr int status_document_error = 1;  // a document, title or file that cannot be used
inline constexpr int status_usage_error = 2;     // a bad option, argument or key script
inline constexpr int status_fault = 3;           // the program run stopped on a fault or a hang

struct exit_status_row {
  const char* status;
  const char* meaning;
};

inline constexpr exit_status_row exit_status_table[] = {
    {"0", "success; a run whose program waits for keys the script did not give"},
    {"1",
     "a document, title or file error: a build or extract that cannot be done, a program file "
     "that cannot be read or loaded"},
    {"2",
     "a usage error: a bad option, argument or key script, no terminal for an interactive run, a "
     "picture for a terminal; the message is followed by the usage line"},
    {"3",
     "a fault in the program run: an unknown service, a bad opcode, the instruction budget "
     "spent"},
    {"129", "run in a terminal: the terminal's input ended while the program waited for a key"},
    {"130", "run in a terminal: the reader ended the run with Ctrl+]"},
    {"128+N",
     "run: ended by signal N (SIGTERM, SIGINT, SIGHUP; in a terminal SIGQUIT too), within half a "
     "second whatever the program does; in a terminal the terminal is given back first"},
    {"other", "run: the exit code the program ended with (DOS int 21h AH=4Ch)"},
};

}  // namespace cli
