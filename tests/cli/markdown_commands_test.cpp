// foliant build with a Markdown source, as a process: the title from the front matter, --map and
// info's page map, --from for another name, --transliterate, and errors at the source's places.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class markdown_build : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/foliant_md_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::ofstream(dir / "MANUAL.md") << "---\ntitle: The manual\nfooter: \"F10 {F10}\"\n---\n"
                                        "Intro.\n\n# Part one: Use\n\n## Start\n\nGo.\n\n"
                                        "## Stop {F7}\n\nHalt \u2014 now.\n";
  }
  void TearDown() override { fs::remove_all(dir); }

  result run(const std::string& args) {
    std::string command =
        "cd '" + dir.string() + "' && '" FOLIANT_PATH "' " + args + " >stdout.log 2>stderr.log";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(dir / "stdout.log"),
            read_text(dir / "stderr.log")};
  }

  fs::path dir;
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

TEST_F(markdown_build, a_character_without_a_byte_stops_the_build_at_its_place) {
  result failed = run("build MANUAL.md -o MANUAL.EXE");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("MANUAL.md:15:6: \"\u2014\" (U+2014) has no code page 437 byte: "
                            "write \"--\" instead, or build with --transliterate"),
            std::string::npos)
      << failed.err;
  EXPECT_FALSE(fs::exists(dir / "MANUAL.EXE"));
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
