// T through the PC, with a drive folder per session: what the file or printer receives, the names
// that write nothing, the length of an entry, the record kept between commands, and the prompt.
#include <filesystem>
#include <fstream>

#include "tests/viewer/viewer_test.h"
#include "viewer/viewer_layout.h"

namespace viewer_tests {
namespace {

namespace fs = std::filesystem;
using write_out = viewer_test;

const std::uint16_t t_key = 0x1474;

// T, the name typed, Enter.
void write_to(viewer_session& s, std::string_view name) {
  s.press({t_key});
  s.type(name);
  s.press({keys::enter});
}

// A text with every kind of markup and control byte a document may hold, over more than one page.
std::string marked_up_text() {
  return lines({"~0ETitle line ~#1", "a tab\there, an escaped ~~ tilde, ~0Acolour"}) +
         numbered_lines(30) + lines({"\x0C", "~#2last page", "last line"});
}

// Every file below `folder`, as paths relative to it.
std::vector<std::string> files_below(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory()) found.push_back(fs::relative(entry.path(), folder).string());
  return found;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST_F(write_out, short_entries_touch_nothing) {
  struct short_case {
    const char* name;
    std::string entry;
  };
  const short_case cases[] = {{"Enter alone", ""}, {"one character", "x"}};
  for (const short_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(marked_up_text());
    s.press({keys::page_down});
    screen before = snapshot(s);
    write_to(s, c.entry);
    EXPECT_EQ(s.calls("int21.3c"), 0u);
    EXPECT_EQ(s.calls("int21.3d"), 0u);
    EXPECT_EQ(files_below(s.drive().parent_path()), std::vector<std::string>{});
    EXPECT_EQ(snapshot(s), before);
  }
}

TEST_F(write_out, a_new_file_holds_exactly_the_text) {
  struct view_case {
    const char* name;
    std::vector<std::uint16_t> setup;
  };
  const view_case cases[] = {
      {"first page", {}},
      {"a later page, shifted right", {keys::page_down, keys::down, keys::right, keys::right}},
      {"after a label jump", {keys::f(2)}},
  };
  for (const view_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(marked_up_text());
    s.press(c.setup);
    std::int16_t top = s.top_line();
    std::int16_t column = s.column_offset();
    screen before = snapshot(s);
    write_to(s, "OUT.TXT");
    EXPECT_EQ(test_support::file_contents(s.drive() / "OUT.TXT"), s.text());
    EXPECT_EQ(files_below(s.drive()), std::vector<std::string>{"OUT.TXT"});
    EXPECT_EQ(s.top_line(), top);
    EXPECT_EQ(s.column_offset(), column);
    // The same page, though its colours may differ: the redraw clears in the carried attribute.
    EXPECT_EQ(snapshot(s).text, before.text);
  }
}

TEST_F(write_out, an_existing_longer_file_is_replaced_by_exactly_the_text) {
  struct existing_case {
    const char* name;
    bool
        hidden;  // the sticky bit makes it a hidden file: create is refused, open for writing works
    std::uint64_t opens;
  };
  const existing_case cases[] = {
      {"create cuts the file", false, 0},
      {"create refused, the file opened", true, 1},
  };
  for (const existing_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(marked_up_text());
    fs::path old = s.drive() / "OLD.TXT";
    write_file(old, std::string(5000, 'z'));
    if (c.hidden) fs::permissions(old, fs::perms::sticky_bit, fs::perm_options::add);
    write_to(s, "OLD.TXT");
    EXPECT_EQ(s.calls("int21.3c"), 1u);
    EXPECT_EQ(s.calls("int21.3d"), c.opens);
    EXPECT_EQ(test_support::file_contents(old), s.text());
  }
}

TEST_F(write_out, a_printer_receives_exactly_the_text) {
  struct printer_case {
    const char* name;
    int port;
  };
  const printer_case cases[] = {{"LPT1", 1}, {"lpt1", 1}, {"PRN", 1}, {"LPT2", 2}};
  for (const printer_case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_session& s = start(marked_up_text());
    s.press({keys::end});
    write_to(s, c.name);
    EXPECT_EQ(test_support::file_contents(s.printer(c.port)), s.text());
    EXPECT_EQ(files_below(s.drive()), std::vector<std::string>{});
  }
}

TEST_F(write_out, names_dos_refuses_write_nothing_anywhere) {
  const char* names[] = {"NOWHERE\\OUT.TXT", "..\\OUT.TXT", "../OUT.TXT", "\\..\\..\\OUT.TXT"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    viewer_session& s = start(marked_up_text());
    s.press({keys::page_down});
    screen before = snapshot(s);
    write_to(s, name);
    EXPECT_EQ(s.calls("int21.40"), 0u);
    EXPECT_EQ(files_below(s.drive().parent_path()), std::vector<std::string>{});
    EXPECT_EQ(snapshot(s), before);
  }
}

TEST_F(write_out, a_name_holds_at_most_63_characters) {
  viewer_session& s = start(marked_up_text());
  const std::string name = std::string(59, 'N') + ".TXT";
  ASSERT_EQ(name.size(), 63u);
  write_to(s, name + "Z");  // the 64th character is refused
  EXPECT_EQ(s.byte_at(viewer_layout::file_name_record + 1), 63);
  // DOS makes the 8.3 file of the name.
  EXPECT_EQ(files_below(s.drive()), std::vector<std::string>{"NNNNNNNN.TXT"});
  EXPECT_EQ(test_support::file_contents(s.drive() / "NNNNNNNN.TXT"), s.text());
}

TEST_F(write_out, the_record_keeps_the_entry_for_the_next_t) {
  viewer_session& s = start(marked_up_text());
  write_to(s, "OUT.TXT");
  s.press({t_key});
  ASSERT_TRUE(s.waiting());
  // As the second line input begins: capacity 64, count 7, the name, and the NUL over its CR.
  std::string record;
  for (std::uint16_t i = 0; i < 10; ++i)
    record += char(s.byte_at(std::uint16_t(viewer_layout::file_name_record + i)));
  EXPECT_EQ(record, std::string("\x40\x07OUT.TXT\0", 10));
}

TEST_F(write_out, prompt_on_the_cleared_window) {
  viewer_session& s = start(lines({"~1Ecoloured"}) + numbered_lines(40), {.title = "The title"});
  s.press({keys::page_down});
  std::string status = s.row_text(24);
  std::uint64_t clears = s.calls("int10.07");
  s.press({t_key});
  ASSERT_TRUE(s.waiting());
  EXPECT_EQ(s.calls("int10.07"), clears + 1);
  EXPECT_EQ(s.row_text(0).substr(35, 9), "The title");
  EXPECT_EQ(s.row_text(1), padded(""));
  EXPECT_EQ(s.row_text(2), padded("  If you want to write to a file enter the file name."));
  EXPECT_EQ(s.row_text(3), padded("  If you want to print the file enter LPT1 or LPT2"));
  EXPECT_EQ(s.row_text(4), padded(""));
  EXPECT_EQ(s.row_text(5), padded("  ENTER: "));
  for (int row = 6; row <= 23; ++row) EXPECT_EQ(s.row_text(row), padded("")) << "row " << row;
  EXPECT_EQ(s.row_attributes(2), attributes(0x1E));  // the window's clear, kept by DOS output
  EXPECT_EQ(s.row_text(24), status);
  EXPECT_EQ(s.cursor_row(), 5);
  EXPECT_EQ(s.cursor_column(), 9);
  s.type("ab");
  EXPECT_EQ(s.row_text(5), padded("  ENTER: ab"));
  EXPECT_EQ(s.cursor_column(), 11);
}

}  // namespace
}  // namespace viewer_tests
