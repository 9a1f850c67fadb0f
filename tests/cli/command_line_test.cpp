// foliant's command line as a user meets it: usage errors and their status, --help and --version,
// standard input, a last line without a line end, characters that cannot stand in a line, and
// output names DOS cannot start.
#include <gtest/gtest.h>
#include <viewer/viewer_layout.h>

#include <regex>
#include <sstream>
#include <string>

#include "document/program_file.h"
#include "tests/cli/foliant_process.h"

namespace {

using namespace cli_test;

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

struct usage_case {
  std::vector<std::string> args;
  const char* first_line;  // of standard error
  const char* usage;       // the start of the usage line that follows it
};

TEST_F(foliant_commands, every_usage_error_exits_2_with_the_usage_line_and_the_commands) {
  write_text(dir / "doc.txt", "x\n");
  write_text(dir / "X.EXE", "not read: the options fail first");
  const usage_case cases[] = {
      {{}, "foliant: give a command", "usage: foliant COMMAND"},
      {{"frobnicate"}, "foliant: there is no command \"frobnicate\"", "usage: foliant COMMAND"},
      {{"--frob"}, "foliant: there is no option \"--frob\"", "usage: foliant COMMAND"},
      {{"run"}, "foliant run: FILE is required", "usage: foliant run [--keys SCRIPT]"},
      {{"run", "X.EXE", "--dump", "bmp"},
       "foliant run: --dump: bmp not in {json,text,ansi,html,png}",
       "usage: foliant run "},
      {{"run", "X.EXE", "--budget", "0"},
       "foliant run: --budget: Value 0 not in range 1 to 1000000000000",
       "usage: foliant run "},
      {{"run", "X.EXE", "--budget", "many"},
       "foliant run: --budget: Value many not in range 1 to 1000000000000",
       "usage: foliant run "},
      {{"run", "X.EXE", "--time-limit", "-1"},
       "foliant run: --time-limit: give seconds from 0 to 86400, 0 for no limit",
       "usage: foliant run "},
      {{"run", "X.EXE", "--keys"},
       "foliant run: --keys: 1 required SCRIPT missing",
       "usage: foliant run "},
      {{"build", "doc.txt", "-o", "D.EXE", "--tabs", "81"},
       "foliant build: --tabs: Value 81 not in range 0 to 80",
       "usage: foliant build "},
      {{"build", "--title", "t", "doc.txt"},
       "foliant build: --output is required",
       "usage: foliant build [--title TEXT]"},
      {{"build", "--title", "t", "--title-file", "doc.txt", "doc.txt", "-o", "D.EXE"},
       "foliant build: --title excludes --title-file",
       "usage: foliant build "},
      {{"build", "--encoding", "latin1", "--title", "t", "doc.txt", "-o", "D.EXE"},
       "foliant build: --encoding: latin1 not in {utf-8,cp437}",
       "usage: foliant build "},
      {{"info", "X.EXE", "Y.EXE"},
       "foliant info: The following argument was not expected: Y.EXE",
       "usage: foliant info [--json] FILE"},
      {{"extract", "--bogus", "X.EXE"},
       "foliant extract: The following argument was not expected: --bogus",
       "usage: foliant extract "},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + ' ';
    SCOPED_TRACE(shown);
    auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(first_line(r.err), c.first_line) << r.err;
    EXPECT_EQ(r.err.find(c.usage), r.err.find('\n') + 1) << r.err;
    EXPECT_NE(r.err.find("build"), std::string::npos) << "the commands are listed: " << r.err;
    EXPECT_NE(r.err.find("extract"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "D.EXE"));
    // A number in a message is one a person would type, not a type's limit.
    EXPECT_FALSE(std::regex_search(r.err, std::regex("[0-9]{16}"))) << r.err;
  }
}

// What a command finds wrong itself, once its options parse, is a usage error in the same form:
// the message, the command's usage line, where to read more.
TEST_F(foliant_commands, usage_errors_found_by_a_command_show_its_usage_line_too) {
  write_text(dir / "doc.txt", "x\n");
  write_text(dir / "doc.md", "# x\n");
  write_text(dir / "bad.keys", "Esc\nNope\n");
  ASSERT_EQ(run({"build", "--title", "T", "doc.txt", "-o", "X.EXE"}).status, 0);
  struct row {
    std::vector<std::string> args;
    std::optional<std::string> input;
    const char* first_line;  // its start
    const char* usage;
  };
  const row rows[] = {
      {{"build", "--title-file", "-", "-", "-o", "D.EXE"},
       "T\n",
       "foliant build: standard input is named twice, as the document and as --title-file",
       "usage: foliant build "},
      {{"run", "-", "--keys-file", "-"},
       "Esc\n",
       "foliant run: standard input is named twice, as the program file and as --keys-file",
       "usage: foliant run "},
      {{"run", "X.EXE", "--keys", "Esc", "--printer", "LPT9=x"},
       std::nullopt,
       "foliant run: --printer LPT9=x: give LPT1=TARGET",
       "usage: foliant run "},
      {{"run", "X.EXE", "--keys", "Esc Fooo"},
       std::nullopt,
       "foliant run: --keys: key script, column 5: unknown key: Fooo",
       "usage: foliant run "},
      {{"run", "X.EXE", "--keys-file", "bad.keys"},
       std::nullopt,
       "bad.keys:2:1: unknown key: Nope",
       "usage: foliant run "},
      {{"run", "X.EXE", "--keys", "Esc", "--drive", "nowhere"},
       std::nullopt,
       "foliant run: --drive nowhere: no such folder",
       "usage: foliant run "},
      {{"build", "--title", "T", "--encoding", "cp437", "doc.md", "-o", "D.EXE"},
       std::nullopt,
       "foliant build: a Markdown source is UTF-8",
       "usage: foliant build "},
      {{"build", "doc.txt", "-o", "D.EXE"},
       std::nullopt,
       "foliant build: give the title row's text with --title TEXT or --title-file FILE",
       "usage: foliant build "},
      {{"run", "X.EXE"},
       std::nullopt,
       "foliant run: needs a terminal on standard input and output",
       "usage: foliant run "},
  };
  for (const row& r : rows) {
    std::string shown;
    for (const auto& a : r.args) shown += a + ' ';
    SCOPED_TRACE(shown);
    auto got = run(r.args, r.input);
    EXPECT_EQ(got.status, 2) << got.err;
    EXPECT_EQ(first_line(got.err).rfind(r.first_line, 0), 0u) << got.err;
    EXPECT_EQ(got.err.find(r.usage), got.err.find('\n') + 1) << got.err;
    EXPECT_NE(got.err.find("--help\" tells more"), std::string::npos) << got.err;
    EXPECT_EQ(got.out, "");
    EXPECT_FALSE(fs::exists(dir / "D.EXE"));
  }
}

// A picture is refused on a terminal unless asked for by --output -; elsewhere it goes through.
TEST_F(foliant_commands, a_png_dump_goes_to_a_terminal_only_when_asked) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  write_text(dir / "doc.txt", "x\n");
  ASSERT_EQ(run({"build", "--title", "T", "doc.txt", "-o", "X.EXE"}).status, 0);
  const std::string foliant = quoted(FOLIANT_PATH);
  // script(1) gives the command a terminal for its standard output and passes its status on.
  auto on_terminal = [&](const std::string& args) {
    return run_shell(dir, "script -qec " +
                              quoted(foliant + " run X.EXE --keys Esc " + args + " 2>err.log") +
                              " /dev/null");
  };
  result refused = on_terminal("--dump png");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(read_text(dir / "err.log")
                .rfind("foliant run: --dump png: standard output is a "
                       "terminal",
                       0),
            0u)
      << read_text(dir / "err.log");
  EXPECT_EQ(refused.out.find("PNG"), std::string::npos) << "picture bytes reached the terminal";
  result asked = on_terminal("--dump png --output -");
  EXPECT_EQ(asked.status, 0) << read_text(dir / "err.log");
  EXPECT_NE(asked.out.find("PNG"), std::string::npos);
  result piped = run({"run", "X.EXE", "--keys", "Esc", "--dump", "png"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out.substr(1, 3), "PNG");
}

TEST_F(foliant_commands, a_build_without_a_title_is_a_usage_error) {
  write_text(dir / "doc.txt", "x\n");
  auto r = run({"build", "doc.txt", "-o", "D.EXE"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--title TEXT or --title-file"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "D.EXE"));
}

TEST_F(foliant_commands, help_shows_every_default_and_version_the_viewer_size) {
  struct {
    const char* command;
    const char* shows;
  } defaults[] = {{"build", "--encoding TEXT:{utf-8,cp437}=utf-8"},
                  {"build", "--tabs N=0"},
                  {"run", "--budget N=500000000"},
                  {"run", "--drive DIR=."},
                  {"extract", "--output DIR=."}};
  for (const auto& d : defaults) {
    auto r = run({d.command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(d.shows), std::string::npos) << r.out;
  }
  auto top = run({"--help"});
  EXPECT_EQ(top.status, 0);
  for (const char* command : {"build", "run", "extract", "info"}) {
    EXPECT_NE(top.out.find(command), std::string::npos) << top.out;
  }

  auto v = run({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_TRUE(std::regex_search(v.out, std::regex("^foliant [0-9]+\\.[0-9]+(\\.[0-9]+)?\n")))
      << v.out;
  using namespace viewer_layout;
  int fixed = (title_text - image_start) + (document_header - second_group);
  EXPECT_NE(v.out.find("viewer: " + std::to_string(fixed) + " fixed bytes"), std::string::npos)
      << v.out;
}

TEST_F(foliant_commands, a_document_from_standard_input_builds_like_a_file) {
  const std::string source = "from a pipe\n~0Ecoloured\n";
  write_text(dir / "doc.txt", source);
  ASSERT_EQ(run({"build", "--title", "t", "doc.txt", "-o", "FILE.EXE"}).status, 0);
  auto piped = run({"build", "--title", "t", "-", "-o", "PIPE.EXE"}, source);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(program("PIPE.EXE"), program("FILE.EXE"));

  auto bad = run({"build", "--title", "t", "-", "-o", "BAD.EXE"}, "ok\nprice \u20AC5\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(first_line(bad.err).rfind("<stdin>:2:7: the character U+20AC", 0), 0u) << bad.err;
  EXPECT_FALSE(fs::exists(dir / "BAD.EXE"));
}

TEST_F(foliant_commands, a_last_line_without_a_line_end_gets_its_cr_lf) {
  write_text(dir / "doc.txt", "first\nlast");
  auto r = run({"build", "--title", "t", "doc.txt", "-o", "L.EXE"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto text = document::read_program_file(program("L.EXE")).text;
  EXPECT_EQ(std::string(text.begin(), text.end()), "first\r\nlast\r\n");
}

TEST_F(foliant_commands, characters_whose_bytes_are_line_ends_are_named_where_they_stand) {
  write_text(dir / "c.txt", "first line\nab\u25D9cd\nxy\u266Az\nlast ~5\n");
  auto r = run({"build", "--title", "C", "c.txt", "-o", "C.EXE"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "c.txt:2:3: the character U+25D9 \"\u25D9\" is code page 437 byte 0x0A (LF), which "
            "cannot stand inside a line; replace it\n"
            "c.txt:3:3: the character U+266A \"\u266A\" is code page 437 byte 0x0D (CR), which "
            "cannot stand inside a line; replace it\n"
            "c.txt:4:6: warning: \"~5\" at the end of the line is no colour code: the tilde is "
            "not shown and only '5' is; write \"~~\" to show a tilde, or give a colour code two "
            "hex digits\n");
  EXPECT_FALSE(fs::exists(dir / "C.EXE"));
}

TEST_F(foliant_commands, tabs_warn_and_tabs_n_expands_them) {
  write_text(dir / "t.txt", "a\tb\n");
  auto kept = run({"build", "--title", "t", "t.txt", "-o", "K.EXE"});
  ASSERT_EQ(kept.status, 0);
  EXPECT_EQ(first_line(kept.err).rfind("t.txt:1:2: warning: a TAB (0x09)", 0), 0u) << kept.err;

  auto expanded = run({"build", "--title", "t", "--tabs", "4", "t.txt", "-o", "E.EXE"});
  ASSERT_EQ(expanded.status, 0);
  EXPECT_EQ(expanded.err, "");
  auto text = document::read_program_file(program("E.EXE")).text;
  EXPECT_EQ(std::string(text.begin(), text.end()), "a   b\r\n");
}

TEST_F(foliant_commands, an_output_name_dos_cannot_start_gets_a_warning_with_a_better_one) {
  write_text(dir / "doc.txt", "x\n");
  fs::create_directory(dir / "sub");
  struct {
    const char* output;
    const char* suggestion;  // nullptr: no warning
  } cases[] = {
      {"GUIDE.EXE", nullptr},
      {"guide.exe", nullptr},
      {"sub/A1_$.COM", nullptr},
      {"A VERY LONG NAME.EXE", "call it AVERYLON.EXE"},
      {"sub/LONGERNAME.EXE", "call it sub/LONGERNA.EXE"},
      {"A+B.EXE", "call it AB.EXE"},
      {"GUIDE", "call it GUIDE.EXE"},
      {"NOTES.TXT", "call it NOTES.EXE"},
      {"TWO.DOTS.EXE", "call it TWODOTS.EXE"},
      {"GUIDE.EXEC", "call it GUIDE.EXE"},
      {"con.exe", "call it PROGRAM.EXE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    auto r = run({"build", "--title", "t", "doc.txt", "-o", c.output});
    EXPECT_EQ(r.status, 0) << "the file is built all the same: " << r.err;
    EXPECT_TRUE(fs::exists(dir / c.output));
    if (!c.suggestion) {
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(r.err.rfind(std::string(c.output) + ": warning: DOS cannot start the program", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find(c.suggestion), std::string::npos) << r.err;
  }
}

TEST_F(foliant_commands, the_manual_page_describes_every_option_of_every_command) {
  auto page = run({"--generate", "man"});
  ASSERT_EQ(page.status, 0);
  write_text(dir / "foliant.1", page.out);
  auto shown = run_shell(dir, "MANWIDTH=200 man -l foliant.1");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "") << "man finds no fault in the page";
  // Plain ASCII, the characters past it written as groff's escapes: groff warns of none in any
  // locale, and the page shows them.
  for (std::size_t i = 0; i < page.out.size(); ++i)
    ASSERT_LT(static_cast<unsigned char>(page.out[i]), 0x80) << "a byte past ASCII at " << i;
  for (const char* device : {"utf8", "ascii"}) {
    auto checked =
        run_shell(dir, std::string("LC_ALL=C groff -man -T") + device + " -ww -z foliant.1");
    EXPECT_EQ(checked.err, "") << "groff warns for " << device;
  }
  auto in_utf8 = run_shell(dir, "LC_ALL=C.UTF-8 MANWIDTH=200 man -l foliant.1");
  EXPECT_NE(in_utf8.out.find("\u2014 \u201c"), std::string::npos) << "the escapes show";
  for (const char* command : {"build", "run", "extract", "info"}) {
    auto help = run({command, "--help"});
    // Every option --help lists, as its long name.
    std::regex option("  (-[a-z],)?(--[a-z-]+)");
    for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it) {
      std::string name = (*it)[2];
      if (name == "--help") continue;
      EXPECT_NE(shown.out.find(name), std::string::npos) << command << ' ' << name;
    }
  }
  for (const char* section : {"EXIT STATUS", "SYNOPSIS", "foliant run [--keys SCRIPT]"}) {
    EXPECT_NE(shown.out.find(section), std::string::npos) << section;
  }
}

TEST_F(foliant_commands, bash_completion_offers_commands_options_and_choices) {
  auto script = run({"--generate", "bash"});
  ASSERT_EQ(script.status, 0);
  write_text(dir / "foliant.bash", script.out);
  write_text(dir / "pages.html", "");
  write_text(dir / "dump.json", "");
  struct {
    const char* words;  // the command line so far, the last word being completed
    const char* offers;
  } cases[] = {
      {"foliant ex", "extract"},
      {"foliant run X.EXE --dump ''", "json text ansi html png"},
      {"foliant build --enc", "--encoding"},
      {"foliant build --encoding ''", "utf-8 cp437"},
      {"foliant info --", "--help --json"},
      {"foliant html X.EXE -o pag", "pages.html"},
      {"foliant html X.EXE --output pag", "pages.html"},
      {"foliant run X.EXE --output dum", "dump.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    auto r =
        run_shell(dir, std::string("bash -c ") +
                           quoted(std::string("source ./foliant.bash; COMP_WORDS=(") + c.words +
                                  "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _foliant; echo "
                                  "\"${COMPREPLY[*]}\""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.offers) + "\n");
  }
  auto zsh = run({"--generate", "zsh"});
  write_text(dir / "_foliant", zsh.out);
  auto checked = run_shell(dir, "zsh -n _foliant");
  EXPECT_EQ(checked.status, 0) << checked.err;
}

}  // namespace

namespace {

using namespace cli_test;

// The statuses of a table, in order: the first cell of each "| ... |" row of the README's exit
// status table, and each tagged paragraph of the manual page's EXIT STATUS section.
std::vector<std::string> readme_statuses(const std::string& readme) {
  std::vector<std::string> statuses;
  auto start = readme.find("**Exit status**");
  std::istringstream lines(readme.substr(start));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && (line.empty() || line[0] == '|' || statuses.empty())) {
    if (line.rfind("| ", 0) != 0 || line.rfind("| status", 0) == 0) continue;
    statuses.push_back(line.substr(2, line.find(" |", 2) - 2));
  }
  return statuses;
}

TEST_F(foliant_commands, the_readme_and_the_manual_page_give_the_same_exit_statuses) {
  auto readme = read_text(fs::path(FOLIANT_SOURCE_DIR) / "README.md");
  auto page = run({"--generate", "man"}).out;
  std::vector<std::string> in_page;
  auto section = page.find(".SH \"EXIT STATUS\"");
  ASSERT_NE(section, std::string::npos);
  std::istringstream lines(page.substr(section));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.rfind(".SH", 0) != 0) {
    if (line.rfind(".B ", 0) == 0) in_page.push_back(line.substr(3));
  }
  EXPECT_EQ(readme_statuses(readme), in_page);
  EXPECT_FALSE(in_page.empty());
}

}  // namespace
