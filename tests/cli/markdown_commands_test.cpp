// foliant build with a Markdown source, as a process: the title from the front matter, --map and
// info's page map, --from for another name, --transliterate, and errors at the source's places.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/foliant_process.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using result = test_support::process_result;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class markdown_build : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir / "MANUAL.md") << "---\ntitle: The manual\nfooter: \"F10 {F10}\"\n---\n"
                                        "Intro.\n\n# Part one: Use\n\n## Start\n\nGo.\n\n"
                                        "## Stop {F7}\n\nHalt \u2014 now.\n";
  }
  // args: words separated by blanks, none with a blank of its own.
  result run(const std::string& args) {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string word; in >> word;) words.push_back(word);
    return test_support::run_foliant(words, dir);
  }

  test_support::scratch_folder scratch{"markdown"};
  fs::path dir = scratch.path();
};

TEST_F(markdown_build, builds_with_the_front_matter_title_and_prints_the_page_map) {
  result built = run("build MANUAL.md -o MANUAL.EXE --transliterate --map");
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.out,
            "  Row   23  F10  Part one: Use\n"
            "  Row   45  F1   Start\n"
            "  Row   67  F7   Stop\n");
  EXPECT_NE(built.err.find("MANUAL.md:15:6: warning: \"\u2014\" (U+2014) written as \"--\""),
            std::string::npos)
      << built.err;

  result info = run("info MANUAL.EXE");
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("pages\n" + built.out), std::string::npos) << info.out;
  result json = run("info --json MANUAL.EXE");
  auto pages = nlohmann::json::parse(json.out)["pages"];
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[2], (nlohmann::json{{"row", 67}, {"key", "F7"}, {"heading", "Stop"}}));

  result extracted = run("extract MANUAL.EXE -o out");
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(read_text(dir / "out" / "title.txt"), "The manual\n");
}

TEST_F(markdown_build, a_typed_title_takes_near_forms_too_unless_strict) {
  result built = test_support::run_foliant(
      {"build", "--title", "Caf\u00E9 \u2014 menu", "MANUAL.md", "-o", "MANUAL.EXE"}, dir);
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.err.find("--title:1:6: warning: \"\u2014\" (U+2014) written as \"--\""),
            std::string::npos)
      << built.err;
  result extracted = run("extract MANUAL.EXE -o out");
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(read_text(dir / "out" / "title.txt"), "Caf\u00E9 -- menu\n");
  std::ofstream(dir / "PLAIN.md") << "Nothing but ASCII.\n";
  result strict = test_support::run_foliant({"build", "--title", "Caf\u00E9 \u2014 menu",
                                             "--strict-characters", "PLAIN.md", "-o", "S.EXE"},
                                            dir);
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find("--title:1:6: the character U+2014"), std::string::npos) << strict.err;
}

TEST_F(markdown_build, strict_characters_stop_the_build_at_their_place) {
  result failed = run("build MANUAL.md -o MANUAL.EXE --strict-characters");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("MANUAL.md:15:6: \"\u2014\" (U+2014) has no code page 437 byte; "
                            "write \"--\" instead"),
            std::string::npos)
      << failed.err;
  EXPECT_FALSE(fs::exists(dir / "MANUAL.EXE"));
}

// A plain-text source is built as written unless asked; asked, it takes the near forms with
// warnings at its own places, also from standard input.
TEST_F(markdown_build, plain_text_transliterates_only_when_asked) {
  std::ofstream(dir / "man.txt") << "LS(1)\n  ls \u2010 list \u201Cfiles\u201D\n";
  result as_written = run("build --title T man.txt -o A.EXE");
  EXPECT_EQ(as_written.status, 1);
  EXPECT_NE(as_written.err.find("man.txt:2:6: the character U+2010"), std::string::npos)
      << as_written.err;
  result asked =
      test_support::run_foliant({"build", "--title", "T", "--transliterate", "-", "-o", "B.EXE"},
                                dir, read_text(dir / "man.txt"));
  ASSERT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(asked.err,
            "<stdin>:2:6: warning: \"\u2010\" (U+2010) written as \"-\" (1 time)\n"
            "<stdin>:2:13: warning: \"\u201C\" (U+201C) written as '\"' (1 time)\n"
            "<stdin>:2:19: warning: \"\u201D\" (U+201D) written as '\"' (1 time)\n");
  result extracted = run("extract B.EXE -o out");
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(read_text(dir / "out" / "document.txt"), "LS(1)\n  ls - list \"files\"\n");

  // Invalid UTF-8 is no character to replace: it stays an error at its place.
  std::ofstream(dir / "bad.txt") << "ok\nbad \xC3(\n";
  result bad = run("build --title T --transliterate bad.txt -o C.EXE");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.txt:2:5: invalid UTF-8"), std::string::npos) << bad.err;
}

// The plain text is what the reader sees: no colour codes or markers, no 0xFF blanks.
TEST_F(markdown_build, extract_plain_writes_the_text_as_a_reader_sees_it) {
  std::ofstream(dir / "JUST.md")
      << "---\ntitle: T\njustify: true\n---\nalpha beta gamma delta epsilon zeta eta "
         "theta iota kappa lambda mu nu xi omicron pi rho sigma tau "
         "upsilon\n\n## Next\n\nA *b* ~c~ \u2014 d.\n";
  ASSERT_EQ(run("build JUST.md -o JUST.EXE").status, 0);
  result plain = run("extract --plain JUST.EXE");
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<std::string> lines;
  std::istringstream in(plain.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 26u);
  // Justified to the 74 columns after the margin of 2, its widened gaps all blanks.
  EXPECT_EQ(lines[0].size(), 76u) << lines[0];
  EXPECT_EQ(lines[0].find_first_not_of("abcdefghijklmnopqrstuvwxyz "), std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[22], "") << "the page's marker line is a blank row";
  EXPECT_EQ(lines[23], "  Next");
  EXPECT_EQ(lines[26], "  A b ~c~ -- d.");

  result cp437 = run("extract --plain --encoding cp437 JUST.EXE -o out");
  ASSERT_EQ(cp437.status, 0) << cp437.err;
  std::string text = read_text(dir / "out" / "document.txt");
  EXPECT_NE(text.find("\r\n  A b ~c~ -- d.\r\n"), std::string::npos);
  EXPECT_EQ(text.find('\xFF'), std::string::npos);
  EXPECT_EQ(read_text(dir / "out" / "title.txt"), "T\r\n");
}

TEST_F(markdown_build, from_names_the_format_whatever_the_file_is_called) {
  fs::copy_file(dir / "MANUAL.md", dir / "manual.txt");
  result as_markdown = run("build --from markdown --transliterate manual.txt -o A.EXE --map");
  ASSERT_EQ(as_markdown.status, 0) << as_markdown.err;
  EXPECT_NE(as_markdown.out.find("Start"), std::string::npos);
  // Read as plain text, the front matter's lines are text and the title must be given.
  result as_text = run("build --from text MANUAL.md -o B.EXE");
  EXPECT_EQ(as_text.status, 2);  // a usage error: no title given
  EXPECT_NE(as_text.err.find("--title"), std::string::npos);
}

}  // namespace
