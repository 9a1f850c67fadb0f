// Bytes a terminal sends (xterm's sequences, as its terminfo entry lists them) read through ncurses
// and turned into PC key words.
#include <gtest/gtest.h>

#include <vector>

#include "platform/terminal/key_reader.h"
#include "tests/terminal/pty_terminal.h"

namespace {

struct sequence_row {
  const char* name;
  const char* bytes;
  std::vector<std::uint16_t> words;
};

const sequence_row sequences[] = {
    {"Up", "\x1bOA", {0x4800}},
    {"Down", "\x1bOB", {0x5000}},
    {"Left", "\x1bOD", {0x4B00}},
    {"Right", "\x1bOC", {0x4D00}},
    {"Home", "\x1bOH", {0x4700}},
    {"End", "\x1bOF", {0x4F00}},
    {"PgUp", "\x1b[5~", {0x4900}},
    {"PgDn", "\x1b[6~", {0x5100}},
    {"Ins", "\x1b[2~", {0x5200}},
    {"Del", "\x1b[3~", {0x5300}},
    {"F1", "\x1bOP", {0x3B00}},
    {"F4", "\x1bOS", {0x3E00}},
    {"F5", "\x1b[15~", {0x3F00}},
    {"F10", "\x1b[21~", {0x4400}},
    {"Shift+F1", "\x1b[1;2P", {0x5400}},
    {"Ctrl+F1", "\x1b[1;5P", {0x5E00}},
    {"Alt+F1", "\x1b[1;3P", {0x6800}},
    {"Ctrl+Left", "\x1b[1;5D", {0x7300}},
    {"Ctrl+PgDn", "\x1b[6;5~", {0x7600}},
    {"Shift+Up", "\x1b[1;2A", {0x4800}},
    {"Shift+Tab", "\x1b[Z", {0x0F00}},
    {"Backspace", "\x7f", {0x0E08}},
    {"Enter", "\r", {0x1C0D}},
    {"Tab", "\t", {0x0F09}},
    {"Ctrl+C", "\x03", {0x2E03}},
    // Raw mode: flow control, suspend, quit and literal-next bytes are keys too.
    {"Ctrl+S", "\x13", {0x1F13}},
    {"Ctrl+Q", "\x11", {0x1011}},
    {"Ctrl+Z", "\x1a", {0x2C1A}},
    {"Ctrl+backslash", "\x1c", {0x2B1C}},
    {"Ctrl+V", "\x16", {0x2F16}},
    {"Ctrl+O", "\x0f", {0x180F}},
    {"Esc alone", "\x1b", {0x011B}},
    {"Esc twice is two Escs", "\x1b\x1b", {0x011B, 0x011B}},
    {"Alt+x as Esc x", "\x1bx", {0x2D00}},
    {"Alt+1 as Esc 1",
     "\x1b"
     "1",
     {0x7800}},
    {"F11 is dropped", "\x1b[23~z", {0x2C7A}},
    {"Alt+[ is dropped", "\x1b[z", {0x2C7A}},
    {"e acute in UTF-8", "\xc3\xa9", {0x0082}},
    // The keypad in application mode, its keys with Num Lock on: the scan code of the key's place
    // with the digit. Keypad 3 is PgDn's scan code with a '3'.
    {"keypad 3", "\x1bOs", {0x5133}},
    {"keypad 7 8 9", "\x1bOw\x1bOx\x1bOy", {0x4737, 0x4838, 0x4939}},
    {"keypad 4 5 6", "\x1bOt\x1bOu\x1bOv", {0x4B34, 0x4C35, 0x4D36}},
    {"keypad 1 2 0 .", "\x1bOq\x1bOr\x1bOp\x1bOn", {0x4F31, 0x5032, 0x5230, 0x532E}},
    {"keypad / * - + Enter",
     "\x1bOo\x1bOj\x1bOm\x1bOk\x1bOM",
     {0x352F, 0x372A, 0x4A2D, 0x4E2B, 0x1C0D}},
    // Num Lock off: the editing keys' sequences, and keypad 5, which the PC does not report.
    {"keypad 3 without Num Lock", "\x1b[6~", {0x5100}},
    {"keypad 5 without Num Lock is dropped", "\x1b[Ez", {0x2C7A}},
    {"text", "Fn 1", {0x2146, 0x316E, 0x3920, 0x0231}},
};

TEST(key_reading, terminal_sequences_become_pc_key_words) {
  terminal_test::pty_terminal pty("xterm-256color");
  terminal::key_reader reader(pty.session().input_fd());
  for (const sequence_row& row : sequences) {
    pty.type(row.bytes);
    for (std::size_t i = 0; i < row.words.size(); ++i) {
      terminal::key_input got = reader.next(-1);
      ASSERT_EQ(got.what, terminal::key_input::kind::key) << row.name << ", key " << i;
      EXPECT_EQ(got.word, row.words[i]) << row.name << ", key " << i << std::hex << ": got 0x"
                                        << got.word << ", want 0x" << row.words[i];
    }
    EXPECT_EQ(reader.next(0).what, terminal::key_input::kind::none)
        << row.name << ": keys left over";
  }
}

// Ctrl+] is the host key, alone or after an Esc; the keys around it are read as usual.
TEST(key_reading, the_host_key_is_reported_apart) {
  terminal_test::pty_terminal pty("xterm-256color");
  terminal::key_reader reader(pty.session().input_fd());
  pty.type(
      "a\x1d\x1b\x1d"
      "b");
  using kind = terminal::key_input::kind;
  const std::pair<kind, std::uint16_t> expected[] = {
      {kind::key, 0x1E61}, {kind::host_key, 0}, {kind::host_key, 0}, {kind::key, 0x3062}};
  for (auto [what, word] : expected) {
    terminal::key_input got = reader.next(-1);
    EXPECT_EQ(got.what, what);
    EXPECT_EQ(got.word, word);
  }
}

TEST(key_reading, nothing_waiting_answers_none_without_blocking) {
  terminal_test::pty_terminal pty("xterm-256color");
  terminal::key_reader reader(pty.session().input_fd());
  EXPECT_EQ(reader.next(0).what, terminal::key_input::kind::none);
}

// Waiting on would spin on a read that fails for ever.
TEST(key_reading, a_terminal_that_goes_away_ends_the_wait) {
  terminal_test::pty_terminal pty("xterm-256color");
  terminal::key_reader reader(pty.session().input_fd());
  pty.type("a");
  EXPECT_EQ(reader.next(-1).word, 0x1E61);
  pty.hang_up();
  EXPECT_EQ(reader.next(0).what, terminal::key_input::kind::closed) << "seen without a wait";
  EXPECT_EQ(reader.next(-1).what, terminal::key_input::kind::closed);
}

}  // namespace
