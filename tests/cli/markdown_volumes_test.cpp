// foliant build with a Markdown source too large for one program file, as a process: the error
// that offers --split, and --split writing volumes that all run, each opening with the list of
// them all, written together or not at all; foliant html putting the volumes on one page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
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

  // The volumes --split wrote, in order.
  std::vector<std::string> split() {
    auto built = run({"build", "--title", "Ref", "REF.md", "--split", "-o", "REF.EXE"});
    EXPECT_EQ(built.status, 0) << built.err;
    std::vector<std::string> names;
    for (int n = 1; fs::exists(dir / ("REF" + std::to_string(n) + ".EXE")); ++n)
      names.push_back("REF" + std::to_string(n) + ".EXE");
    return names;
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

// A page's screens by id, as text: tags dropped, the escapes read, one row a line.
std::map<std::string, std::string> page_screens(const std::string& page) {
  std::map<std::string, std::string> screens;
  const std::string open = "<pre class=\"screen\" id=\"";
  for (std::size_t at = 0; (at = page.find(open, at)) != std::string::npos;) {
    std::size_t id_end = page.find('"', at + open.size());
    std::size_t end = page.find("</pre>", id_end);
    std::string text;
    for (std::size_t i = page.find('>', id_end) + 1; i < end; ++i) {
      if (page[i] == '<') {
        i = page.find('>', i);
        continue;
      }
      if (page[i] == '&') {
        std::size_t semicolon = page.find(';', i);
        std::string name = page.substr(i, semicolon - i + 1);
        text += name == "&lt;" ? "<" : name == "&gt;" ? ">" : name == "&quot;" ? "\"" : "&";
        i = semicolon;
        continue;
      }
      text += page[i];
    }
    screens[page.substr(at + open.size(), id_end - at - open.size())] = text;
    at = end;
  }
  return screens;
}

std::string lines_of(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST_F(large_markdown_build, html_puts_every_volume_on_one_page_each_name_leading_to_it) {
  std::vector<std::string> names = split();
  ASSERT_GE(names.size(), 2u);
  std::vector<std::string> args = {"html"};
  args.insert(args.end(), names.begin(), names.end());
  args.insert(args.end(), {"-o", "REF.html"});
  auto made = run(args);
  ASSERT_EQ(made.status, 0) << made.err;
  std::stringstream read;
  read << std::ifstream(dir / "REF.html").rdbuf();
  std::string page = read.str();
  auto screens = page_screens(page);
  auto first_screen = screens.find("s0");
  ASSERT_NE(first_screen, screens.end());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The volume bar names the volume's first screen, which is the one its program opens with.
    std::size_t bar = page.find("<nav id=\"volumes\">");
    std::size_t named = page.find("\">" + name + "</a>", bar);
    ASSERT_LT(named, page.find("</nav>", bar));
    std::size_t href = page.rfind("href=\"#", named) + 7;
    std::string id = page.substr(href, named - href);
    ASSERT_TRUE(screens.contains(id));
    EXPECT_EQ(screens[id], lines_of(screen(name, "")));
    // The first screen's list of volumes links the name there too.
    auto s0 = page.find("id=\"s0\">");
    EXPECT_NE(page.find("href=\"#" + id + "\"", s0), std::string::npos);
    EXPECT_LT(page.find("href=\"#" + id + "\"", s0), page.find("</pre>", s0));
    // The volume's own screens are on the page too.
    for (const char* keys : {"End", "End PgUp", "F10"}) {
      std::string want = lines_of(screen(name, keys));
      bool held = std::any_of(screens.begin(), screens.end(),
                              [&](const auto& s) { return s.second == want; });
      EXPECT_TRUE(held) << keys;
    }
  }
}

TEST_F(large_markdown_build, html_of_volumes_writes_no_page_when_one_is_not_a_program) {
  std::vector<std::string> names = split();
  ASSERT_GE(names.size(), 2u);
  auto failed = run({"html", names[0], "REF.md", "-o", "REF.html"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("REF.md"), std::string::npos) << failed.err;
  EXPECT_FALSE(fs::exists(dir / "REF.html"));
}

}  // namespace
