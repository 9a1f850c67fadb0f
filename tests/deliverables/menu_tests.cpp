// Walking the menus of the two guides in the PC: every function key a menu entry names brings the
// page whose heading the entry names, with its marker line blank on row 1 and the heading below it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/deliverables/deliverable_run.h"
#include "tests/support/pc_keys.h"

namespace deliverables_test {
namespace {

namespace keys = test_support::keys;

struct menu_entry {
  int key;  // 1 to 10
  std::string title;
};

std::string trimmed(const std::string& s) {
  std::size_t from = s.find_first_not_of(' ');
  return from == std::string::npos ? std::string() : s.substr(from);
}

// Menu entries are rows that begin with a function key and two blanks: "  F3 Colour codes".
std::vector<menu_entry> entries_on_screen(const deliverable_run& run) {
  static const std::regex entry(R"(^ *F(10|[1-9])  +(\S.*)$)");
  std::vector<menu_entry> entries;
  for (int r = 1; r <= 23; ++r) {
    std::smatch m;
    std::string text = run.row(r);
    if (std::regex_match(text, m, entry)) entries.push_back({std::stoi(m[1]), m[2]});
  }
  return entries;
}

// The heading of a page brought up by a jump: on row 2, or on row 3 below a blank row 2.
std::string heading_after_jump(const deliverable_run& run) {
  std::string second = trimmed(run.row(2));
  return second.empty() ? trimmed(run.row(3)) : second;
}

std::vector<std::uint16_t> then(std::vector<std::uint16_t> path, std::uint16_t key) {
  path.push_back(key);
  return path;
}

struct walk_case {
  std::string program;
  int parts;  // menus whose heading names a part: "Part one: ...", "Part two: ..."
};

void PrintTo(const walk_case& c, std::ostream* out) { *out << c.program; }

class menu_walk : public testing::TestWithParam<walk_case> {};

TEST_P(menu_walk, every_entry_jumps_to_the_page_it_names) {
  const std::string& program = GetParam().program;
  struct menu_page {
    std::vector<std::uint16_t> path;  // keys from the first page
    std::string heading;
  };
  // Every page's foot sends the reader to a part's menu with F10; from the first page that is the
  // first part's menu, where the walk begins.
  std::vector<menu_page> to_walk;
  std::set<std::string> menus;
  {
    deliverable_run run(program);
    run.press({keys::f(10)});
    ASSERT_TRUE(run.waiting()) << run.last().message;
    to_walk.push_back({{keys::f(10)}, heading_after_jump(run)});
    menus.insert(to_walk.back().heading);
  }
  while (!to_walk.empty()) {
    menu_page menu = to_walk.back();
    to_walk.pop_back();
    SCOPED_TRACE("menu \"" + menu.heading + "\"");
    deliverable_run at_menu(program);
    at_menu.press(menu.path);
    std::vector<menu_entry> entries = entries_on_screen(at_menu);
    EXPECT_GE(entries.size(), 2u);
    std::set<int> keys_named;
    for (const menu_entry& entry : entries) {
      SCOPED_TRACE("F" + std::to_string(entry.key) + " \"" + entry.title + "\"");
      EXPECT_TRUE(keys_named.insert(entry.key).second) << "a key named twice on one menu";
      deliverable_run jump(program);
      jump.press(then(menu.path, keys::f(entry.key)));
      ASSERT_TRUE(jump.waiting()) << jump.last().message;
      EXPECT_EQ(jump.row(1), "") << "the marker line shows as a blank row 1";
      EXPECT_EQ(heading_after_jump(jump), entry.title);
      EXPECT_EQ(jump.col_counter(), 1) << "markers stand at byte 0 of their lines";
      if (entry.title.rfind("Part ", 0) == 0 && menus.insert(entry.title).second)
        to_walk.push_back({then(menu.path, keys::f(entry.key)), entry.title});
    }
  }
  EXPECT_EQ(int(menus.size()), GetParam().parts);
}

// The line at the foot of a page names where F10 leads: "F10 Part two" or "F10 main menu", the menu
// that F10 shows from the first page.
TEST_P(menu_walk, every_page_foot_names_the_menu_that_f10_brings) {
  const std::string& program = GetParam().program;
  static const std::regex foot(R"(^ *PgDn next page .*F10 ((?:\S+ )*?\S+)(?:  .*)?$)");
  std::string main_menu;
  {
    deliverable_run run(program);
    run.press({keys::f(10)});
    main_menu = heading_after_jump(run);
  }
  int feet = 0;
  for (int pages = 0;; ++pages) {
    deliverable_run run(program);
    run.press(std::vector<std::uint16_t>(pages, keys::page_down));
    ASSERT_TRUE(run.waiting()) << run.last().message;
    if (pages > 0 && run.row_counter() != pages * 22 + 1) break;  // past the last page
    for (int r = 1; r <= 23; ++r) {
      std::smatch m;
      std::string text = run.row(r);
      if (!std::regex_match(text, m, foot)) continue;
      std::string named = m[1];
      SCOPED_TRACE("page at line " + std::to_string(pages * 22) + ", row " + std::to_string(r) +
                   ": F10 " + named);
      ++feet;
      run.press({keys::f(10)});
      std::string heading = heading_after_jump(run);
      if (named == "main menu")
        EXPECT_EQ(heading, main_menu);
      else
        EXPECT_EQ(heading.substr(0, named.size() + 1), named + ":");
      break;
    }
  }
  EXPECT_GT(feet, 0);
}

INSTANTIATE_TEST_SUITE_P(guides, menu_walk,
                         testing::Values(walk_case{"GUIDE.EXE", 4}, walk_case{"COMPANIO.EXE", 3}),
                         [](const auto& info) {
                           return info.param.program.substr(0, info.param.program.find('.'));
                         });

}  // namespace
}  // namespace deliverables_test
