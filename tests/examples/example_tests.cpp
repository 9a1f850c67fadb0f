// Every command that the two guides, the agreement and the README show as something to type, taken
// from their sources and run as a reader would type it: by the shell, in a scratch folder holding
// the files the examples name, with this build's foliant first on PATH. A run of foliant run in a
// terminal goes to tmux and is left with Esc. Each must exit with status 0, and where the text says
// what comes of it, that is checked too. A code block marked no-run in its info string (which no
// reader sees) is left out: a command for the DOS prompt, or one that needs a real printer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/examples/shown_commands.h"
#include "tests/support/foliant_process.h"
#include "tests/support/scratch_folder.h"
#include "tests/terminal/tmux_session.h"

namespace examples_test {
namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using shell_result = test_support::process_result;

// The command run by /bin/sh in folder, HOME being the folder, standard input empty.
shell_result run_shell(const std::string& command, const fs::path& folder) {
  return test_support::run_process({"/bin/sh", "-c", command}, folder, std::nullopt,
                                   {{"HOME", folder.string()}});
}

bool in_terminal(const std::string& command) {
  return command.rfind("foliant run ", 0) == 0 && command.find("--keys") == std::string::npos &&
         command.find("--dump") == std::string::npos;
}

// foliant run in a terminal: typed at the shell's prompt in tmux, left with Esc once the status
// row shows; the exit status as the shell reports it.
int run_in_terminal(const std::string& command, const fs::path& folder) {
  terminal_test::tmux_session tmux(folder, 100, 30);
  tmux.type(command);
  tmux.keys("Enter");
  if (!tmux.wait_for_text("[Esc]=Quit")) return -1;
  tmux.keys("Escape");
  // Nothing more is typed until the shell's prompt is back: a key right behind Esc would reach
  // the program with it, as Alt and that key.
  if (!tmux.wait_for(
          [](const std::vector<std::string>& screen) {
            for (auto line = screen.rbegin(); line != screen.rend(); ++line)
              if (!line->empty()) return *line == "$";
            return false;
          },
          "the shell's prompt after Esc"))
    return -1;
  tmux.type("echo \"exit status $?\"");
  tmux.keys("Enter");
  static const std::regex reported(R"(^exit status ([0-9]+)$)");
  int status = -1;
  tmux.wait_for(
      [&](const std::vector<std::string>& screen) {
        for (const std::string& line : screen) {
          std::smatch m;
          if (std::regex_match(line, m, reported)) status = std::stoi(m[1]);
        }
        return status >= 0;
      },
      "the exit status");
  return status;
}

// The files the examples name, made beside them: the three program files (also where a source
// tree's build puts them), small documents, a Markdown reference too large for one program file,
// a title file and the folder ~/letters.
void lay_out(const fs::path& folder) {
  fs::path built = DELIVERABLES_BINARY_DIR;
  fs::create_directories(folder / "build" / "deliverables");
  for (const char* program : {"GUIDE.EXE", "COMPANIO.EXE", "AGREEMNT.EXE"}) {
    fs::copy_file(built / program, folder / program);
    fs::copy_file(built / program, folder / "build" / "deliverables" / program);
  }
  std::ofstream(folder / "hello.md") << "# Hello\n\nA first document, read with foliant run.\n";
  std::ofstream(folder / "MANUAL.md") << "# Part one: Using it\n\nHow to use it.\n\n"
                                         "## Starting\n\nType its name.\n\n"
                                         "## Stopping\n\nPress Esc.\n";
  std::ofstream(folder / "prices.txt") << "Spring prices\n\nOne licence     59.00\n";
  std::ofstream(folder / "title.txt") << "The manual\n";
  std::ofstream reference(folder / "reference.md");
  for (int part = 1; part <= 5; ++part) {
    reference << "# Part " << part << "\n\n";
    for (int section = 1; section <= 8; ++section) {
      reference << "## Section " << part << "." << section << "\n\n";
      for (int paragraph = 0; paragraph < 6; ++paragraph) {
        for (int sentence = 0; sentence < 6; ++sentence)
          reference << "Some words of the reference that fill a paragraph. ";
        reference << "\n\n";
      }
    }
  }
  fs::create_directories(folder / "letters");
}

std::string without_trailing_blanks(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The first `columns` characters of a UTF-8 line.
std::string first_columns(const std::string& line, std::size_t columns) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < line.size(); ++end)
    if ((static_cast<unsigned char>(line[end]) & 0xC0) != 0x80 && seen++ == columns) break;
  return line.substr(0, end);
}

// "The text as the reader sees it": the plain text's first 23 lines are the text window of the
// program's first screen, row for row, as far as the screen's 80 columns show them. A blank
// shown by code 255 is a blank in the text.
void check_plain_text(const std::string& program, const std::string& text, const fs::path& folder) {
  shell_result screen = run_shell("foliant run " + program + " --keys Home --dump json", folder);
  ASSERT_EQ(screen.status, 0) << screen.err;
  nlohmann::json dump = nlohmann::json::parse(screen.out);
  std::istringstream lines(text);
  for (int row = 1; row <= 23; ++row) {
    std::string line;
    std::getline(lines, line);
    std::string shown = dump["rows"][row].get<std::string>();
    for (std::size_t at; (at = shown.find("\u00A0")) != std::string::npos;)
      shown.replace(at, 2, " ");
    EXPECT_EQ(without_trailing_blanks(first_columns(line, 80)), without_trailing_blanks(shown))
        << program << ", row " << row;
  }
}

// What the text says of a command's outcome, checked after it ran with status 0.
void check_stated(const shown_command& command, const shell_result& result,
                  const shell_result* before, const fs::path& folder) {
  const std::string& c = command.text;
  std::smatch m;
  static const std::regex output(R"(-o +([^ ]+))");
  bool split = c.find(" --split ") != std::string::npos;
  if (std::regex_search(c, m, output) && !split) {
    EXPECT_TRUE(fs::exists(folder / m[1].str())) << m[1] << " was not written";
  }
  // "--split writes ... as volumes REF1.EXE, REF2.EXE and so on": each volume runs.
  if (split && std::regex_search(c, m, output)) {
    std::string name = m[1].str(), stem = name.substr(0, name.rfind('.'));
    EXPECT_FALSE(fs::exists(folder / name));
    for (const std::string& volume : {stem + "1.EXE", stem + "2.EXE"}) {
      ASSERT_TRUE(fs::exists(folder / volume)) << volume << " was not written";
      shell_result read =
          run_shell("foliant run " + volume + " --keys 'PgDn End' --dump json", folder);
      EXPECT_EQ(read.status, 0) << read.err;
      EXPECT_EQ(nlohmann::json::parse(read.out).value("state", ""), "waiting") << volume;
    }
  }
  static const std::regex plain(R"(^foliant extract --plain ([^ ]+)( > ([^ ]+))?$)");
  if (std::regex_match(c, m, plain)) {
    check_plain_text(m[1], m[3].matched ? file_text(folder / m[3].str()) : result.out, folder);
  }
  if (c.find("--dump text") != std::string::npos) {
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 25) << result.out;
  }
  if (c.find("info --json") != std::string::npos) {
    EXPECT_TRUE(nlohmann::json::accept(result.out)) << result.out;
  }
  // "Building the extracted files again gives the same program file, byte for byte."
  if (c.rfind("foliant extract ", 0) == 0 && std::regex_search(c, m, output)) {
    std::string dir = m[1].str();
    std::string program = c.substr(16, c.find(' ', 16) - 16);
    shell_result again = run_shell(
        "foliant build --title-file " + dir + "/title.txt " + dir + "/document.txt -o AGAIN.EXE",
        folder);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(file_text(folder / "AGAIN.EXE") == file_text(folder / program))
        << "the extracted files build another program file";
  }
  // "The file out/COPY.TXT must equal the document, byte for byte."
  if (c.find("\"copy.txt\"") != std::string::npos) {
    shell_result raw = run_shell("foliant extract AGREEMNT.EXE -o raw --encoding cp437", folder);
    ASSERT_EQ(raw.status, 0) << raw.err;
    EXPECT_TRUE(file_text(folder / "out" / "COPY.TXT") == file_text(folder / "raw/document.txt"));
  }
  // "Both runs below show the same page."
  if (c.find("--keys 'F10 F1'") != std::string::npos) {
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(result.out, before->out);
  }
}

// One line of the list of commands and what became of them, in the test's output.
template <typename... T>
void report(const char* format, T... values) {
  std::printf(format, values...);
  std::fflush(stdout);
}

struct source {
  std::string name;
  std::string path;  // from the source tree's root
};

void PrintTo(const source& s, std::ostream* out) { *out << s.path; }

class shown_examples : public testing::TestWithParam<source> {
 protected:
  static void SetUpTestSuite() {
    std::string path = fs::path(FOLIANT_PATH).parent_path().string();
    if (const char* old = std::getenv("PATH")) path += std::string(":") + old;
    setenv("PATH", path.c_str(), 1);
  }
};

TEST_P(shown_examples, every_command_runs_with_status_0_and_gives_what_the_text_says) {
  std::vector<shown_command> commands =
      shown_commands(file_text(fs::path(SOURCE_DIR) / GetParam().path));
  ASSERT_FALSE(commands.empty());
  std::map<int, std::unique_ptr<test_support::scratch_folder>> folders;
  std::map<int, shell_result> last_in_block;
  int run = 0;
  for (const shown_command& command : commands) {
    std::string where = GetParam().path + ":" + std::to_string(command.line);
    if (command.no_run) {
      report("%s: not run (no-run): %s\n", where.c_str(), command.text.c_str());
      continue;
    }
    if (std::string reason = not_runnable(command); !reason.empty()) {
      report("%s: not run (%s): %s\n", where.c_str(), reason.c_str(), command.text.c_str());
      continue;
    }
    SCOPED_TRACE(where + ": " + command.text);
    // A code block's commands follow one another in one folder; a code span runs alone.
    int key = command.block >= 0 ? command.block : -1 - run;
    auto& folder = folders[key];
    if (!folder) {
      folder = std::make_unique<test_support::scratch_folder>("example");
      lay_out(folder->path());
    }
    ++run;
    if (in_terminal(command.text)) {
      if (!terminal_test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
      int status = run_in_terminal(command.text, folder->path());
      EXPECT_EQ(status, 0);
      report("%s: ran in a terminal, status %d: %s\n", where.c_str(), status, command.text.c_str());
      continue;
    }
    shell_result result = run_shell(command.text, folder->path());
    EXPECT_EQ(result.status, 0) << result.err;
    report("%s: ran, status %d: %s\n", where.c_str(), result.status, command.text.c_str());
    if (result.status == 0) {
      auto before = last_in_block.find(key);
      check_stated(command, result, before == last_in_block.end() ? nullptr : &before->second,
                   folder->path());
    }
    last_in_block[key] = result;
  }
  EXPECT_GT(run, 0);
}

INSTANTIATE_TEST_SUITE_P(sources, shown_examples,
                         testing::Values(source{"guide", "deliverables/guide/document.md"},
                                         source{"companion", "deliverables/companion/document.md"},
                                         source{"agreement", "deliverables/agreement/document.txt"},
                                         source{"readme", "README.md"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace examples_test
