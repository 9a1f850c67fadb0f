// foliant build with a Markdown source too large for one program file, as a process: the error
// that offers --split, and --split writing volumes that all run, each opening with the list of
// them all, written together or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/foliant_process.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Four parts of eight pages, each page a paragraph of about 2.5 KB: about 80 KB of Markdown,
// more than one program file holds.
std::string large_markdown() {
  std::string md;
  int word = 0;
  for (int part = 1; part <= 4; ++part) {
    md += "# Part " + std::to_string(part) + "\n\n";
    for (int page = 1; page <= 8; ++page) {
      md += "## Page " + std::to_string(part) + "." + std::to_string(page) + "\n\n";
      for (int n = 0; n < 300; ++n) md += "word" + std::to_string(word++ % 1000) + " ";
      md += "\n\n";
    }
  }
  return md;
}

class large_markdown_build : public testing::Test {
 protected:
  void SetUp() override { std::ofstream(dir / "REF.md") << large_markdown(); }
  test_support::process_result run(std::vector<std::string> args) {
    return test_support::run_foliant(args, dir);
  }
  // The rows of the screen once the keys are pressed.
  std::vector<std::string> screen(const std::string& file, const std::string& keys) {
    auto ran = run({"run", file, "--keys", keys, "--dump", "json"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    auto dump = nlohmann::json::parse(ran.out);
    EXPECT_EQ(dump["state"], "waiting") << file << ": " << dump["message"];
    return dump["rows"].get<std::vector<std::string>>();
  }

  test_support::scratch_folder scratch{"volumes"};
  fs::path dir = scratch.path();
};

TEST_F(large_markdown_build, is_refused_with_how_much_fits_and_the_offer_of_split) {
  auto failed = run({"build", "--title", "Ref", "REF.md", "-o", "REF.EXE"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("KB too large for one program file"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("the first heading that does not"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("--split"), std::string::npos) << failed.err;
  EXPECT_EQ(failed.err.find("0xF7FE"), std::string::npos)
      << "in the writer's terms: " << failed.err;
  EXPECT_FALSE(fs::exists(dir / "REF.EXE"));
}

TEST_F(large_markdown_build, with_split_writes_volumes_that_each_list_them_all) {
  auto built = run({"build", "--title", "Ref", "REF.md", "--split", "--map", "-o", "REF.EXE"});
  ASSERT_EQ(built.status, 0) << built.err;
  // Each volume's name, then its page map.
  EXPECT_EQ(built.out.rfind("REF1.EXE\n  Row   23  F10  Part 1\n", 0), 0u) << built.out;
  EXPECT_NE(built.out.find("\nREF2.EXE\n  Row   23  F10  Part "), std::string::npos) << built.out;
  std::vector<std::string> names;
  for (int n = 1; fs::exists(dir / ("REF" + std::to_string(n) + ".EXE")); ++n)
    names.push_back("REF" + std::to_string(n) + ".EXE");
  ASSERT_GE(names.size(), 2u);
  EXPECT_FALSE(fs::exists(dir / "REF.EXE"));
  for (std::size_t v = 0; v < names.size(); ++v) {
    SCOPED_TRACE(names[v]);
    auto rows = screen(names[v], "Home");
    EXPECT_NE(rows[2].find("Volumes"), std::string::npos) << rows[2];
    for (std::size_t w = 0; w < names.size(); ++w) {
      std::string mark = w == v ? "\u25BA " : "  ";
      bool listed = false;
      for (const std::string& row : rows) listed |= row.find(mark + names[w]) != std::string::npos;
      EXPECT_TRUE(listed) << mark + names[w];
    }
    // Every volume runs to its end and its first part's menu is a key away.
    screen(names[v], "End");
    auto menu = screen(names[v], "Home F10");
    EXPECT_NE(menu[2].find("Part "), std::string::npos) << menu[2];
  }
}

TEST_F(large_markdown_build, with_split_writes_no_volume_when_one_cannot_be_written) {
  fs::create_directory(dir / "REF2.EXE");
  auto failed = run({"build", "--title", "Ref", "REF.md", "--split", "-o", "REF.EXE"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("REF2.EXE"), std::string::npos) << failed.err;
  EXPECT_FALSE(fs::exists(dir / "REF1.EXE"));
}

TEST_F(large_markdown_build, with_split_keeps_volume_names_to_8_3) {
  auto built = run({"build", "--title", "Ref", "REF.md", "--split", "-o", "REFERENCE.EXE"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_TRUE(fs::exists(dir / "REFEREN1.EXE"));
  EXPECT_TRUE(fs::exists(dir / "REFEREN2.EXE"));
}

}  // namespace
