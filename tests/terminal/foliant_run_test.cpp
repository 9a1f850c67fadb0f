// `foliant run` in a real terminal: tmux runs it on a program file built from a small document,
// keys are typed into it, and the screen, the file written, the exit status and the shell's
// terminal afterwards are checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/program_file.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/viewer_facts.h"
#include "tests/terminal/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using terminal_test::shell_quoted;
using terminal_test::tmux_session;

// tmux drops the blank at the end of the row.
std::string status_row(int row, int column) {
  std::string shown = test_support::status_row(row, column);
  return shown.substr(0, shown.find_last_not_of(' ') + 1);
}

// 60 lines; line 22 carries box drawing, a control-code glyph and shades, line 30 the label for
// F1 at its start, line 45 the search string.
std::string test_document() {
  std::string text;
  for (int i = 0; i < 60; ++i) {
    std::string line;
    if (i == 22)
      line = "Row 23 \xC9\xCD\xBB \x01 \xB0\xB1\xB2";
    else if (i == 30)
      line = "~#1Chapter one starts here";
    else if (i == 45)
      line = "the needle is here";
    else
      line = "Row " + std::to_string(i + 1);
    text += line + "\r\n";
  }
  return text;
}

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The smallest MS-DOS program files: a 32-byte MZ header, then the code at CS:0000.
std::vector<std::uint8_t> mz_program(const std::vector<std::uint8_t>& code) {
  std::size_t total = 32 + code.size();
  auto word = [](std::vector<std::uint8_t>& v, std::size_t at, std::uint16_t w) {
    v[at] = static_cast<std::uint8_t>(w);
    v[at + 1] = static_cast<std::uint8_t>(w >> 8);
  };
  std::vector<std::uint8_t> file(total, 0);
  file[0] = 'M';
  file[1] = 'Z';
  word(file, 2, static_cast<std::uint16_t>(total % 512));
  word(file, 4, static_cast<std::uint16_t>((total + 511) / 512));
  word(file, 8, 2);        // header paragraphs
  word(file, 10, 0x0100);  // minimum extra paragraphs: room for the stack
  word(file, 12, 0xFFFF);
  word(file, 16, 0x1000);  // SP, inside the extra memory
  word(file, 24, 0x1C);    // relocation table offset (no entries)
  std::copy(code.begin(), code.end(), file.begin() + 32);
  return file;
}

// Writes two letters with the BIOS teletype, which need not keep AX, then loops for ever without
// waiting for a key.
const std::vector<std::uint8_t> runaway_loop = {0xB4, 0x0E, 0xB0, 0x48, 0xCD, 0x10,  // 'H'
                                                0xB4, 0x0E, 0xB0, 0x49, 0xCD, 0x10,  // 'I'
                                                0xEB, 0xFE};                         // jmp $

std::string trimmed(std::string line) {
  for (;;) {
    if (!line.empty() && line.back() == ' ')
      line.pop_back();
    else if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\xC2\xA0") == 0)
      line.resize(line.size() - 2);  // U+00A0, the glyph of the 0xFF blank
    else
      return line;
  }
}

// The screen of a headless run, as `--dump text` prints it: 25 rows.
std::vector<std::string> headless_screen(const std::string& program, const std::string& keys) {
  std::string command = shell_quoted(FOLIANT_PATH) + " run " + shell_quoted(program) +
                        " --dump text" + (keys.empty() ? "" : " --keys " + shell_quoted(keys));
  std::vector<std::string> rows;
  std::istringstream in(terminal_test::command_output(command));
  for (std::string line; std::getline(in, line);) rows.push_back(trimmed(line));
  return rows;
}

// Where the lines of block stand in lines one after another, or npos.
std::size_t find_block(const std::vector<std::string>& lines,
                       const std::vector<std::string>& block) {
  if (block.empty() || lines.size() < block.size()) return std::string::npos;
  for (std::size_t at = 0; at + block.size() <= lines.size(); ++at)
    if (std::equal(block.begin(), block.end(), lines.begin() + static_cast<std::ptrdiff_t>(at),
                   [](const std::string& b, const std::string& l) { return b == trimmed(l); }))
      return at;
  return std::string::npos;
}

std::size_t find_line(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return std::string::npos;
}

class foliant_run : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!terminal_test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    scratch_ = std::make_unique<test_support::scratch_folder>("terminal-run");
    dir_ = scratch_->path();
  }

  void write_program(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Types the command line that runs the program, notes the terminal modes before and after, and
  // echoes the exit status.
  void start(const tmux_session& tmux, const std::string& program) {
    tmux.type("stty -g > modes.before; " + shell_quoted(FOLIANT_PATH) + " run " + program +
              "; echo exit=$?; stty -g > modes.after; echo modes-noted");
    tmux.keys("Enter");
  }

  void expect_terminal_given_back(const tmux_session& tmux) {
    ASSERT_TRUE(tmux.wait_for_text("modes-noted"));
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0") << "still on the alternate screen";
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "1") << "cursor left hidden";
    EXPECT_EQ(read_file(dir_ / "modes.after"), read_file(dir_ / "modes.before"))
        << "terminal modes not restored";
    tmux.type("echo shell-$((6*7))");
    tmux.keys("Enter");
    EXPECT_TRUE(tmux.wait_for_text("shell-42")) << "the shell does not answer";
  }

  std::unique_ptr<test_support::scratch_folder> scratch_;
  fs::path dir_;
};

TEST_F(foliant_run, reads_pages_jumps_searches_writes_and_quits) {
  std::string text = test_document();
  write_program("TEST.EXE", document::build_program_file(bytes_of("FOLIANT TEST"), bytes_of(text)));
  tmux_session tmux(dir_, 80, 25);
  start(tmux, "TEST.EXE");

  ASSERT_TRUE(tmux.wait_for_row(24, status_row(1, 1)));
  EXPECT_EQ(tmux.format("#{alternate_on}"), "1");
  auto screen = tmux.screen();
  EXPECT_EQ(screen[0].substr(screen[0].find_first_not_of(' ')), "FOLIANT TEST");
  EXPECT_EQ(screen[1], "Row 1");
  EXPECT_EQ(screen[23], "Row 23 ╔═╗ ☺ ░▒▓");
  EXPECT_EQ(tmux.format("#{cursor_y},#{cursor_x}"), "24,79")
      << "the cursor stands where the BIOS has it";

  tmux.keys("NPage");
  ASSERT_TRUE(tmux.wait_for_row(24, status_row(23, 1)));
  EXPECT_EQ(tmux.screen()[1], "Row 23 ╔═╗ ☺ ░▒▓");

  // Too small, then larger than the screen: centred, the rows around it blank.
  tmux.tmux("resize-window -t e2e -x 60 -y 20");
  EXPECT_TRUE(tmux.wait_for_row(0, "FOLIANT needs 80 x 24; this terminal is 60 x 20"));
  tmux.tmux("resize-window -t e2e -x 100 -y 30");
  ASSERT_TRUE(tmux.wait_for_row(26, std::string(10, ' ') + status_row(23, 1)));
  screen = tmux.screen();
  EXPECT_EQ(screen[1], "");
  EXPECT_EQ(screen[3], std::string(10, ' ') + "Row 23 ╔═╗ ☺ ░▒▓");
  EXPECT_EQ(screen[27], "");
  EXPECT_EQ(tmux.format("#{cursor_y},#{cursor_x}"), "26,89");
  tmux.tmux("resize-window -t e2e -x 80 -y 25");
  ASSERT_TRUE(tmux.wait_for_row(24, status_row(23, 1)));

  tmux.keys("F1");
  ASSERT_TRUE(tmux.wait_for_row(24, status_row(31, 1)));
  EXPECT_EQ(tmux.screen()[1], "Chapter one starts here");

  tmux.keys("F");
  ASSERT_TRUE(tmux.wait_for_row(24, "Enter string:"));
  tmux.type("needle");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for_row(24, status_row(46, 1)));
  EXPECT_EQ(tmux.screen()[1], "the needle is here");

  tmux.keys("T");
  ASSERT_TRUE(tmux.wait_for_row(5, "  ENTER:"));
  EXPECT_EQ(tmux.screen()[2], "  If you want to write to a file enter the file name.");
  tmux.type("out.txt");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for_row(1, "the needle is here"));
  EXPECT_EQ(tmux.screen()[24], status_row(46, 1));
  EXPECT_EQ(read_file(dir_ / "OUT.TXT"), text)
      << "the file, named as DOS names it, holds the document text byte for byte";

  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("exit=0"));
  expect_terminal_given_back(tmux);
}

// The size most terminal windows open at: the title row is left out, the rest works as at 80 x 25.
// After Esc the last page stays on the normal screen, title row included, as DOS leaves it.
TEST_F(foliant_run, an_80_by_24_window_reads_the_guide_and_keeps_the_last_page) {
  std::vector<std::string> first = headless_screen(GUIDE_PATH, "");
  std::vector<std::string> second = headless_screen(GUIDE_PATH, "PgDn");
  std::vector<std::string> after_esc = headless_screen(GUIDE_PATH, "PgDn Esc");
  ASSERT_EQ(first.size(), 25u);
  ASSERT_EQ(second.size(), 25u);
  ASSERT_EQ(after_esc.size(), 25u);

  tmux_session tmux(dir_, 80, 24);
  start(tmux, shell_quoted(GUIDE_PATH));
  ASSERT_TRUE(tmux.wait_for_row(23, status_row(1, 1)));
  EXPECT_EQ(trimmed(tmux.screen()[0]), first[1]) << "the terminal's top row is PC row 1";
  tmux.keys("NPage");
  ASSERT_TRUE(tmux.wait_for_row(23, status_row(23, 1)));
  auto screen = tmux.screen();
  for (int r = 0; r < 23; ++r) EXPECT_EQ(trimmed(screen[r]), second[r + 1]) << "row " << r;

  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("exit=0"));
  while (!after_esc.empty() && after_esc.back().empty()) after_esc.pop_back();
  std::vector<std::string> history = tmux.history();
  std::size_t page = find_block(history, after_esc);
  EXPECT_NE(page, std::string::npos) << "the last page, title row first, is not in the history";
  EXPECT_LT(page, find_line(history, "exit=0")) << "the page comes before the shell goes on";
  expect_terminal_given_back(tmux);
}

// Keys typed faster than the program reads them, more than the keyboard buffer's 15, all arrive
// in order.
TEST_F(foliant_run, keys_typed_ahead_are_all_taken) {
  write_program("TEST.EXE",
                document::build_program_file(bytes_of("TYPED AHEAD"), bytes_of(test_document())));
  tmux_session tmux(dir_, 80, 25);
  start(tmux, "TEST.EXE");
  ASSERT_TRUE(tmux.wait_for_row(24, status_row(1, 1)));
  std::string downs;
  for (int i = 0; i < 30; ++i) downs += " Down";
  tmux.keys(downs + " Up");
  EXPECT_TRUE(tmux.wait_for_row(24, status_row(30, 1)));
  tmux.keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("exit=0"));
}

// tmux sends the keypad in application mode, the keys a PC keypad has with Num Lock on: the scan
// code of the key's place, with the digit. With Num Lock off the keypad sends the editing keys'
// sequences (keypad 3 as PgDn's ESC [ 6 ~), and keypad 5 one the PC does not report (ESC [ E).
TEST_F(foliant_run, keypad_keys_with_num_lock_on_and_off) {
  write_program("TEST.EXE",
                document::build_program_file(bytes_of("KEYPAD"), bytes_of(test_document())));
  tmux_session tmux(dir_, 80, 25);
  start(tmux, "TEST.EXE");
  ASSERT_TRUE(tmux.wait_for_row(24, status_row(1, 1)));
  struct row {
    const char* keys;  // tmux's key names, or -H and the bytes
    int top_line;      // the status row's Row afterwards
  };
  const row at_a_page[] = {
      {"KP3", 23},             // PgDn
      {"KP2", 24},             // Down
      {"KP8", 23},             // Up
      {"KP9", 1},              // PgUp
      {"-H 1b 5b 36 7e", 23},  // keypad 3, Num Lock off
      {"-H 1b 5b 45", 23},     // keypad 5, Num Lock off, does nothing
      {"KP8", 22},             // Up
      {"KP7", 1},              // Home
  };
  for (const row& r : at_a_page) {
    SCOPED_TRACE(r.keys);
    tmux.keys(r.keys);
    ASSERT_TRUE(tmux.wait_for_row(24, status_row(r.top_line, 1)));
  }

  // At the F prompt the digits are typed; Num Lock off types nothing.
  tmux.keys("F");
  ASSERT_TRUE(tmux.wait_for_row(24, "Enter string:"));
  tmux.type("Row ");
  tmux.keys("KP4");
  tmux.keys("-H 1b 5b 36 7e");
  tmux.keys("-H 1b 5b 45");
  tmux.keys("KP5");
  ASSERT_TRUE(tmux.wait_for_row(24, "Enter string:  Row 45"));
  tmux.keys("KPEnter");
  ASSERT_TRUE(tmux.wait_for_row(24, status_row(45, 1)));
  EXPECT_EQ(tmux.screen()[1], "Row 45");
  tmux.keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("exit=0"));
}

// Ctrl+] ends the run at once, whether the program waits for a key (which it never gets) or
// loops without ever asking for one; the last screen stays.
TEST_F(foliant_run, the_host_key_ends_the_run_whatever_the_program_does) {
  struct row {
    const char* name;
    std::vector<std::uint8_t> code;
    const char* last_line;  // the program's screen, left on the normal screen
  };
  const row rows[] = {
      {"a runaway loop", runaway_loop, "HI"},
      {"waiting for a key, which would be its exit code",
       {0xB4, 0x0E, 0xB0, 0x4B, 0xCD, 0x10,  // 'K'
        0xB4, 0x00, 0xCD, 0x16, 0x88, 0xE0, 0xB4, 0x4C, 0xCD, 0x21},
       "K"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    write_program("HOSTKEY.EXE", mz_program(r.code));
    tmux_session tmux(dir_, 80, 25);
    start(tmux, "HOSTKEY.EXE");
    ASSERT_TRUE(tmux.wait_for_row(0, r.last_line));
    ASSERT_EQ(tmux.format("#{alternate_on}"), "1");
    tmux.keys("C-]");
    ASSERT_TRUE(tmux.wait_for_text("exit=130"));
    std::vector<std::string> history = tmux.history();
    std::size_t message = find_line(history, "foliant run: ended by Ctrl+]");
    EXPECT_NE(message, std::string::npos);
    std::size_t page = find_block(history, {r.last_line});
    EXPECT_NE(page, std::string::npos) << "the last screen is not on the normal screen";
    EXPECT_LT(page, message);
    expect_terminal_given_back(tmux);
  }
}

// A program inside a printer's wait (its command never reads, and each round waits for it again)
// still ends at the host key at once, and its command with it.
TEST_F(foliant_run, the_host_key_ends_the_run_while_a_printer_waits) {
  // push cs; pop ds; then for ever: open LPT1, write 60 KiB twice, close.
  const std::vector<std::uint8_t> reopen_printer = {
      0x0E, 0x1F, 0xBA, 0x26, 0x00, 0xB8, 0x01, 0x3D, 0xCD, 0x21, 0x89, 0xC3, 0xB8, 0x00, 0x40,
      0xB9, 0x00, 0xF0, 0x31, 0xD2, 0xCD, 0x21, 0xB8, 0x00, 0x40, 0xB9, 0x00, 0xF0, 0x31, 0xD2,
      0xCD, 0x21, 0xB4, 0x3E, 0xCD, 0x21, 0xEB, 0xDC, 'L',  'P',  'T',  '1',  0x00};
  write_program("PRINTER.EXE", mz_program(reopen_printer));
  tmux_session tmux(dir_, 80, 25);
  start(tmux, "PRINTER.EXE --printer " + shell_quoted("LPT1=|echo $$ >> pids; exec sleep 100"));
  ASSERT_TRUE(tmux.wait_for([&](const auto&) { return fs::exists(dir_ / "pids"); },
                            "the printer's command"));
  const auto pressed = std::chrono::steady_clock::now();
  tmux.keys("C-]");
  ASSERT_TRUE(tmux.wait_for_text("exit=130"));
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(2500))
      << "the printer's wait of 5 s held the host key";
  std::ifstream pids(dir_ / "pids");
  for (int pid; pids >> pid;) EXPECT_NE(kill(pid, 0), 0) << "command " << pid << " still runs";
  expect_terminal_given_back(tmux);
}

// A window larger than the PC screen shows it centred; the area around it is the terminal's own,
// in its default colours, on every palette that has a pair to spare for it.
TEST_F(foliant_run, the_margin_around_a_centred_screen_keeps_the_terminals_colours) {
  for (const char* type : {"xterm-256color"}) {
    SCOPED_TRACE(type);
    tmux_session tmux(dir_, 100, 30, type);
    start(tmux, shell_quoted(GUIDE_PATH));
    ASSERT_TRUE(tmux.wait_for_text("Foliant Software"));
    // The pane's cells with their colours: the margin is 10 columns left, 2 rows above.
    std::istringstream pane(tmux.tmux("capture-pane -e -p -t e2e"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(pane, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    for (int row : {0, 1, 2, 3}) {
      const std::string& line = lines[std::size_t(row)];
      std::size_t screen_starts = line.find_first_not_of(' ', line.find_last_of('m', 20) + 1);
      std::string before = line.substr(0, std::min(line.size(), screen_starts));
      // Whatever colours the margin's blanks carry show before the screen's own text.
      std::string margin = before.substr(0, before.rfind("\x1b[38;"));
      EXPECT_EQ(margin.find("[40m"), std::string::npos) << row << ": " << line;
      EXPECT_EQ(margin.find("48;"), std::string::npos) << row << ": " << line;
    }
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
  }
}

// Bytes the terminal was sent, as a recording of the pane shows them.
bool holds_in_order(const std::string& bytes, const std::vector<std::string>& parts,
                    std::size_t from) {
  for (const std::string& part : parts) {
    from = bytes.find(part, from);
    if (from == std::string::npos) return false;
    from += part.size();
  }
  return true;
}

// A 256-colour xterm gets the PC's own colours as colours 16 to 31; every way out puts the
// terminal's colours back (oc) and the keypad out of application mode (rmkx) before the shell
// goes on.
TEST_F(foliant_run, the_palette_and_the_keypad_mode_are_put_back_on_every_way_out) {
  write_program("TEST.EXE",
                document::build_program_file(bytes_of("PALETTE"), bytes_of(test_document())));
  write_program("END.EXE", mz_program({0xB4, 0x00, 0xCD, 0x16, 0xCD, 0xFE}));  // a fault
  struct row {
    const char* name;
    const char* program;
    const char* keys;  // none: SIGTERM
    const char* status_line;
  };
  const row rows[] = {
      {"Esc", "TEST.EXE", "Escape", "exit=0"},
      {"the host key", "TEST.EXE", "C-]", "exit=130"},
      {"a fault", "END.EXE", "x", "exit=3"},
      {"SIGTERM", "TEST.EXE", nullptr, "exit=143"},
  };
  const std::string palette_set = "\x1b]4;31;rgb:FF/FF/FF";  // the last colour defined
  const std::string keypad_on = "\x1b[?1h\x1b=";
  // Only the colours it redefined, 16 to 31: the user's own palette for the others stays.
  std::string colours_back = "\x1b]104";
  for (int c = 16; c < 32; ++c) colours_back += ";" + std::to_string(c);
  colours_back += "\x07";
  const std::string every_colour_back = "\x1b]104\x07", keypad_off = "\x1b[?1l\x1b>";
  const std::string alternate_off = "\x1b[?1049l";
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::path recording = dir_ / "recording";
    fs::remove(recording);
    tmux_session tmux(dir_, 80, 25, "xterm-256color");
    tmux.record_output(recording);
    start(tmux, r.program);
    ASSERT_TRUE(tmux.wait_for([&](const auto&) { return tmux.format("#{alternate_on}") == "1"; },
                              "the alternate screen"));
    if (r.program == std::string("TEST.EXE")) {
      ASSERT_TRUE(tmux.wait_for_text("Row=0001"));
    }
    if (r.keys) {
      tmux.keys(r.keys);
    } else {
      std::string pid = terminal_test::command_output("pgrep -P " + tmux.format("#{pane_pid}") +
                                                      " -f 'run TEST.EXE'");
      ASSERT_FALSE(pid.empty());
      ASSERT_EQ(kill(std::stoi(pid), SIGTERM), 0);
    }
    ASSERT_TRUE(tmux.wait_for_text(r.status_line));
    ASSERT_TRUE(tmux.wait_for_text("modes-noted"));
    std::string bytes;
    ASSERT_TRUE(tmux.wait_for(
        [&](const auto&) {
          bytes = read_file(recording);
          return bytes.find(r.status_line) != std::string::npos;
        },
        "the recording of leaving the alternate screen"));
    std::size_t defined = bytes.rfind(palette_set);
    ASSERT_NE(defined, std::string::npos) << "the PC palette was never defined";
    EXPECT_TRUE(holds_in_order(bytes, {colours_back, r.status_line}, defined))
        << "colours not put back";
    EXPECT_EQ(bytes.find(every_colour_back, defined), std::string::npos)
        << "every colour of the terminal reset, the user's own too";
    std::size_t keypad = bytes.rfind(keypad_on);
    ASSERT_NE(keypad, std::string::npos);
    EXPECT_TRUE(holds_in_order(bytes, {keypad_off, r.status_line}, keypad))
        << "keypad left in application mode";
    EXPECT_TRUE(holds_in_order(bytes, {alternate_off, r.status_line}, defined));
  }
}

TEST_F(foliant_run, ctrl_c_is_a_key_for_the_program) {
  // Waits for a key, then ends with the key's scan code as its exit code.
  write_program("KEY.EXE", mz_program({0xB4, 0x00, 0xCD, 0x16,     // mov ah,0; int 16h
                                       0x88, 0xE0,                 // mov al,ah
                                       0xB4, 0x4C, 0xCD, 0x21}));  // mov ah,4Ch; int 21h
  tmux_session tmux(dir_, 80, 25);
  start(tmux, "KEY.EXE");
  ASSERT_TRUE(tmux.wait_for([&](const auto&) { return tmux.format("#{alternate_on}") == "1"; },
                            "the alternate screen"));
  tmux.keys("C-c");
  EXPECT_TRUE(tmux.wait_for_text("exit=46")) << "Ctrl-C should reach the program as scan code 2Eh";
  expect_terminal_given_back(tmux);
}

struct ending_row {
  const char* name;
  std::vector<std::uint8_t> code;
  const char* status_line;
  const char* message;  // shown on the normal screen after the terminal is given back
};

TEST_F(foliant_run, the_exit_status_is_the_programs_and_a_fault_is_reported_after_restoring) {
  const ending_row rows[] = {
      {"exit code 5", {0xB4, 0x00, 0xCD, 0x16, 0xB8, 0x05, 0x4C, 0xCD, 0x21}, "exit=5", nullptr},
      {"fault: unsupported interrupt",
       {0xB4, 0x00, 0xCD, 0x16, 0xCD, 0xFE},
       "exit=3",
       "foliant run: the program stopped:"},
  };
  for (const ending_row& r : rows) {
    SCOPED_TRACE(r.name);
    write_program("END.EXE", mz_program(r.code));
    tmux_session tmux(dir_, 80, 25);
    start(tmux, "END.EXE");
    ASSERT_TRUE(tmux.wait_for([&](const auto&) { return tmux.format("#{alternate_on}") == "1"; },
                              "the alternate screen"));
    tmux.keys("x");
    EXPECT_TRUE(tmux.wait_for_text(r.status_line));
    if (r.message) {
      EXPECT_TRUE(tmux.wait_for_text(r.message));
    }
    expect_terminal_given_back(tmux);
  }
}

// A printer that fails while the guide prints to it in the terminal: the program goes on as with an
// off-line printer, nothing is written over its screen, and the port's warning comes once the
// terminal is given back, after the last screen.
TEST_F(foliant_run, a_printer_warning_waits_until_the_last_screen_is_shown) {
  struct row {
    const char* name;
    std::string target;
    std::string warning;  // its start, which fits in one row
  };
  const row rows[] = {
      {"a folder, off line at the first byte", ".",
       "foliant run: LPT1 (.): cannot open it: Is a directory"},
      {"a command that ends badly when the handle closes", "|cat >/dev/null; exit 3",
       "foliant run: LPT1 (|cat >/dev/null; exit 3): the command ended with status 3"},
  };
  write_program("TEST.EXE",
                document::build_program_file(bytes_of("PRINTING"), bytes_of(test_document())));
  const std::string alternate_off = "\x1b[?1049l";
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::path recording = dir_ / "recording";
    fs::remove(recording);
    tmux_session tmux(dir_, 80, 25, "xterm-256color");
    tmux.record_output(recording);
    start(tmux, "TEST.EXE --printer " + shell_quoted("LPT1=" + r.target));
    ASSERT_TRUE(tmux.wait_for_row(24, status_row(1, 1)));
    tmux.keys("T");
    ASSERT_TRUE(tmux.wait_for_row(5, "  ENTER:"));
    tmux.type("LPT1");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for_row(1, "Row 1")) << "the page is drawn again after the print";
    EXPECT_EQ(tmux.format("#{alternate_on}"), "1");
    EXPECT_EQ(find_line(tmux.screen(), "foliant run"), std::string::npos);

    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    std::vector<std::string> history = tmux.history();
    std::size_t page = find_block(history, {"Row 1", "Row 2"});
    std::size_t warning = find_line(history, r.warning);
    ASSERT_NE(page, std::string::npos) << "the last screen is not on the normal screen";
    ASSERT_NE(warning, std::string::npos) << "no warning after the run";
    EXPECT_LT(page, warning);
    EXPECT_LT(warning, find_line(history, "exit=0"));
    std::string bytes = read_file(recording);
    std::size_t left = bytes.rfind(alternate_off);
    ASSERT_NE(left, std::string::npos);
    EXPECT_EQ(bytes.find("foliant run: LPT1"), bytes.rfind("foliant run: LPT1"))
        << "the warning is written once";
    EXPECT_GT(bytes.find("foliant run: LPT1"), left)
        << "the warning was written over the PC screen";
    expect_terminal_given_back(tmux);
  }
}

// The colours of one cell of a `capture-pane -e` screen, as ANSI colour numbers. tmux sends an
// SGR change only where the look changes, and the look carries over from one line to the next.
struct sgr_look {
  int foreground = -1;  // -1: the terminal's default
  int background = -1;
  bool blink = false;
  bool operator==(const sgr_look&) const = default;
};

sgr_look look_at(const std::string& capture, int row, int column) {
  sgr_look look;
  int r = 0, c = 0;
  for (std::size_t i = 0; i < capture.size();) {
    unsigned char b = static_cast<unsigned char>(capture[i]);
    if (b == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = capture.find('m', i);
      std::vector<int> params;
      std::istringstream in(capture.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(in, p, ';');) params.push_back(p.empty() ? 0 : std::stoi(p));
      if (params.empty()) params.push_back(0);
      for (std::size_t k = 0; k < params.size(); ++k) {
        int p = params[k];
        if (p == 0)
          look = {};
        else if (p == 5)
          look.blink = true;
        else if (p == 25)
          look.blink = false;
        else if (p >= 30 && p <= 37)
          look.foreground = p - 30;
        else if (p >= 90 && p <= 97)
          look.foreground = p - 90 + 8;
        else if (p == 39)
          look.foreground = -1;
        else if (p >= 40 && p <= 47)
          look.background = p - 40;
        else if (p >= 100 && p <= 107)
          look.background = p - 100 + 8;
        else if (p == 49)
          look.background = -1;
        else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
          (p == 38 ? look.foreground : look.background) = params[k + 2];
          k += 2;
        }
      }
      i = end + 1;
      continue;
    }
    if (b == '\n') {
      ++r;
      c = 0;
      ++i;
      continue;
    }
    if (r == row && c == column) return look;
    ++c;
    ++i;
    while (i < capture.size() && (static_cast<unsigned char>(capture[i]) & 0xC0) == 0x80)
      ++i;  // UTF-8 tail
  }
  ADD_FAILURE() << "no cell at " << row << "," << column;
  return look;
}

// tmux-256color has the 16 ANSI colours: PC yellow on blue (1Eh) is bright yellow (11) on blue
// (4); blinking bright white on black (8Fh) blinks, or with --no-blink stands on the bright black
// background (8).
TEST_F(foliant_run, colours_and_blink_reach_the_terminal) {
  struct row {
    const char* options;
    sgr_look blinking_cell;
  };
  const row rows[] = {
      {"", {15, 0, true}},
      {" --no-blink", {15, 8, false}},
  };
  std::string text = "~8FBlink here~07 plain\r\n~1EYellow on blue\r\n";
  write_program("COLOURS.EXE", document::build_program_file(bytes_of("COLOURS"), bytes_of(text)));
  for (const row& r : rows) {
    SCOPED_TRACE(std::string("options:") + r.options);
    tmux_session tmux(dir_, 80, 25);
    start(tmux, std::string("COLOURS.EXE") + r.options);
    ASSERT_TRUE(tmux.wait_for_text("Row=0001,Col=001"));
    std::string capture = tmux.tmux("capture-pane -p -e -t e2e");
    EXPECT_EQ(look_at(capture, 1, 0), r.blinking_cell) << "the B of Blink";
    EXPECT_EQ(look_at(capture, 1, 11), (sgr_look{7, 0, false})) << "the p of plain, 07h";
    EXPECT_EQ(look_at(capture, 2, 0), (sgr_look{11, 4, false})) << "the Y of Yellow, 1Eh";
    EXPECT_EQ(look_at(capture, 24, 0), (sgr_look{15, 0, false})) << "the status row, 0Fh";
    tmux.keys("Escape");
    EXPECT_TRUE(tmux.wait_for_text("exit=0"));
  }
}

TEST_F(foliant_run, without_a_usable_terminal_it_says_what_to_do) {
  write_program("TEST.EXE",
                document::build_program_file(bytes_of("REFUSED"), bytes_of(test_document())));
  struct row {
    const char* type;
    const char* command;
    const char* message;
  };
  const row rows[] = {
      {"xterm", "run TEST.EXE < /dev/null > /dev/null",
       "foliant run: needs a terminal on standard input and output"},
      {"nosuchterm", "run TEST.EXE", "cannot drive terminal type \"nosuchterm\""},
      {"dumb", "run TEST.EXE", "terminal type \"dumb\" cannot place the cursor"},
  };
  tmux_session tmux(dir_, 100, 30);
  for (const row& r : rows) {
    SCOPED_TRACE(r.command);
    tmux.type(std::string("clear; TERM=") + r.type + " " + shell_quoted(FOLIANT_PATH) + " " +
              r.command + "; echo exit=$?");
    tmux.keys("Enter");
    EXPECT_TRUE(tmux.wait_for_text(r.message));
    EXPECT_TRUE(tmux.wait_for_text("exit=2"));
  }
}

// The run ends in order at a signal, even in a program that never waits for a key, and the last
// screen stays.
TEST_F(foliant_run, a_signal_gives_the_terminal_back) {
  struct row {
    const char* program;
    int signal;
    const char* status_line;
    const char* last_line;  // left on the normal screen
  };
  const row rows[] = {{"TEST.EXE", SIGTERM, "exit=143", "Row 1"},
                      {"TEST.EXE", SIGHUP, "exit=129", "Row 1"},
                      {"LOOP.EXE", SIGTERM, "exit=143", "HI"}};
  write_program("TEST.EXE",
                document::build_program_file(bytes_of("SIGNALS"), bytes_of(test_document())));
  write_program("LOOP.EXE", mz_program(runaway_loop));
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.program) + " " + strsignal(r.signal));
    tmux_session tmux(dir_, 80, 25);
    start(tmux, r.program);
    ASSERT_TRUE(tmux.wait_for_text(r.last_line));
    std::string shell_pid = tmux.format("#{pane_pid}");
    std::string pid = terminal_test::command_output("pgrep -P " + shell_pid + " -f 'run " +
                                                    std::string(r.program) + "'");
    ASSERT_FALSE(pid.empty()) << "no foliant process under the shell";
    ASSERT_EQ(kill(std::stoi(pid), r.signal), 0);
    EXPECT_TRUE(tmux.wait_for_text(r.status_line));
    std::vector<std::string> history = tmux.history();
    EXPECT_LT(find_line(history, r.last_line), find_line(history, r.status_line))
        << "the last screen is not on the normal screen";
    expect_terminal_given_back(tmux);
  }
}

}  // namespace
