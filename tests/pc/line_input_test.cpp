// DOS buffered line input (int 21h 0Ah): the record, the echo and the editing keys.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/pc/key_script.h"
#include "tests/pc/test_program.h"

namespace {

using pc_test::char_at;
using pc_test::int10;
using pc_test::int21;
using pc_test::rc;
using pc_test::row_text;

constexpr int start_row = 2;
constexpr int start_column = 5;

// A record: capacity, count, then the stored text and a CR when there is a template.
std::vector<std::uint8_t> record(int capacity,
                                 std::optional<std::string_view> stored = std::nullopt,
                                 bool with_cr = true) {
  std::vector<std::uint8_t> r(2 + 256, 0);
  r[0] = std::uint8_t(capacity);
  if (stored) {
    r[1] = std::uint8_t(stored->size());
    for (std::size_t i = 0; i < stored->size(); ++i) r[2 + i] = std::uint8_t((*stored)[i]);
    if (with_cr) r[2 + stored->size()] = 0x0D;
  }
  return r;
}

struct entry {
  pc_test::service_program program;
  pc::machine machine;
  std::uint16_t at = 0;
  pc::run_result result;

  explicit entry(const std::vector<std::uint8_t>& initial) {
    at = program.add_data(initial);
    program.add(int10(0x02, 0, 0, 0, rc(start_row, start_column)));
    program.add(int21(0x0A, 0, 0, 0, at));
    machine.load(program.file());
  }
  void type(std::string_view script) {
    for (std::uint16_t key : pc::parse_key_script(script)) machine.push_key(key);
    result = machine.run();
  }
  int count() const { return program.data(machine, at, 2)[1]; }
  std::string stored() const {
    auto bytes = program.data(machine, at, 2 + count() + 1);
    return std::string(bytes.begin() + 2, bytes.end());  // with the CR
  }
};

struct line_case {
  const char* name;
  std::vector<std::uint8_t> initial;
  const char* keys;
  std::string stored;  // the characters and the CR
  // The echo, row by row from start_row: the first from start_column, and so the rows that Esc and
  // F5 line up under it; a row after an LF from column 0.
  std::vector<std::string> echo;
  int cursor_row, cursor_column;  // after the entry
};

TEST(dos_line_input, editing_keys) {
  const line_case cases[] = {
      {"typed text and Enter; Enter echoes CR alone",
       record(10),
       "a b c Enter",
       "abc\r",
       {"abc"},
       2,
       0},
      {"Backspace erases with BS, blank, BS",
       record(10),
       "a b x Backspace c Enter",
       "abc\r",
       {"abc"},
       2,
       0},
      {"Left erases like Backspace", record(10), "a b x Left c Enter", "abc\r", {"abc"}, 2, 0},
      {"Backspace with nothing typed does nothing",
       record(10),
       "Backspace a Enter",
       "a\r",
       {"a"},
       2,
       0},
      {"a full record rings and drops the character",
       record(4),
       "\"abcde\" Enter",
       "abc\r",
       {"abc  "},
       2,
       0},
      {"Esc starts over on a new line at the start column",
       record(10),
       "a b c Esc d e Enter",
       "de\r",
       {"abc\\", "de"},
       3,
       0},
      {"F3 copies the rest of the template",
       record(10, "hello"),
       "F3 Enter",
       "hello\r",
       {"hello"},
       2,
       0},
      {"F1 and Right copy one character each",
       record(10, "hello"),
       "F1 Right Enter",
       "he\r",
       {"he "},
       2,
       0},
      {"typing over the template moves along it",
       record(10, "hello"),
       "J F3 Enter",
       "Jello\r",
       {"Jello"},
       2,
       0},
      {"Ins inserts without moving along the template",
       record(10, "hello"),
       "Ins X Y F3 Enter",
       "XYhello\r",
       {"XYhello"},
       2,
       0},
      {"Del skips one template character",
       record(10, "hello"),
       "Del F3 Enter",
       "ello\r",
       {"ello "},
       2,
       0},
      {"F2 then x copies up to the x",
       record(20, "hello world"),
       "F2 w Enter",
       "hello \r",
       {"hello  "},
       2,
       0},
      {"F4 then x skips up to the x",
       record(20, "hello world"),
       "F4 w F3 Enter",
       "world\r",
       {"world "},
       2,
       0},
      {"F5 makes the line typed so far the template",
       record(10, "hello"),
       "a b c F5 F3 Enter",
       "abc\r",
       {"abc@", "abc"},
       3,
       0},
      {"F3 stops where the record is full",
       record(3, "ab"),
       "Ins x F3 Enter",
       "xa\r",
       {"xa "},
       2,
       0},
      {"no template when the count is not below the capacity",
       record(5, "hello"),
       "F3 Enter",
       "\r",
       {" "},
       2,
       0},
      {"no template when the stored text does not end in CR",
       record(10, "abc", false),
       "F3 Enter",
       "\r",
       {" "},
       2,
       0},
      {"control characters echo as ^X and are stored",
       record(10),
       "Ctrl+A b Enter",
       "\x01"
       "b\r",
       {"^Ab"},
       2,
       0},
      {"Backspace over a control character erases both columns",
       record(10),
       "Ctrl+A Backspace z Enter",
       "z\r",
       {"z  "},
       2,
       0},
      {"a first LF is dropped, a later one echoes CR LF and is not stored",
       record(10),
       "Ctrl+Enter a Ctrl+Enter b Enter",
       "ab\r",
       {"a", "b"},
       3,
       0},
      {"extended keys without an editing meaning are ignored",
       record(10),
       "F9 Up PgDn a Enter",
       "a\r",
       {"a"},
       2,
       0},
      {"blanks are characters like any other", record(10), "\"a b\" Enter", "a b\r", {"a b"}, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    entry e(c.initial);
    e.type(c.keys);
    ASSERT_EQ(e.result.reason, pc::stop_reason::ended) << e.result.message;
    EXPECT_EQ(e.stored(), c.stored);
    bool lined_up = true;
    for (std::size_t i = 0; i < c.echo.size(); ++i) {
      int row = start_row + int(i);
      int from = lined_up ? start_column : 0;
      EXPECT_EQ(row_text(e.machine, row, from, int(c.echo[i].size())), c.echo[i]) << "row " << row;
      lined_up = c.echo[i].ends_with('\\') || c.echo[i].ends_with('@');
    }
    EXPECT_EQ(e.machine.cursor_row(), c.cursor_row);
    EXPECT_EQ(e.machine.cursor_column(), c.cursor_column);
  }
}

TEST(dos_line_input, capacity_64_takes_63_characters) {
  entry e(record(64));
  e.type("\"" + std::string(70, 'x') + "\" Enter");
  ASSERT_EQ(e.result.reason, pc::stop_reason::ended);
  EXPECT_EQ(e.count(), 63);
  EXPECT_EQ(e.stored(), std::string(63, 'x') + "\r");
}

TEST(dos_line_input, capacity_0_returns_at_once) {
  entry e(record(0));
  e.type("a");
  ASSERT_EQ(e.result.reason, pc::stop_reason::ended);
  EXPECT_EQ(e.machine.keys_waiting(), 1u) << "no key was taken";
  EXPECT_EQ(e.count(), 0);
}

TEST(dos_line_input, waits_for_keys_mid_entry_and_goes_on) {
  entry e(record(10, "hello"));
  e.type("a b");
  ASSERT_EQ(e.result.reason, pc::stop_reason::waiting) << e.result.message;
  EXPECT_EQ(row_text(e.machine, start_row, start_column, 3), "ab ");
  EXPECT_EQ(e.machine.cursor_column(), start_column + 2);

  e.type("F3");  // the template position survived the wait
  ASSERT_EQ(e.result.reason, pc::stop_reason::waiting);
  e.type("Backspace Enter");
  ASSERT_EQ(e.result.reason, pc::stop_reason::ended) << e.result.message;
  EXPECT_EQ(e.stored(), "abll\r");
  EXPECT_EQ(e.machine.stats().calls.at("int21.0a"), 1u);
}

TEST(dos_line_input, ctrl_c_and_ctrl_break_end_the_program) {
  for (const char* key : {"Ctrl+C", "Ctrl+Break"}) {
    SCOPED_TRACE(key);
    entry e(record(10));
    e.type(std::string("a b ") + key + " z z Enter");
    // No Ctrl-C handler is installed: DOS ends the program with errorlevel 0.
    ASSERT_EQ(e.result.reason, pc::stop_reason::ended) << e.result.message;
    EXPECT_EQ(e.result.exit_code, 0);
    EXPECT_EQ(row_text(e.machine, start_row, start_column, 5), "ab^C ");
    EXPECT_EQ(e.machine.cursor_row(), start_row + 1);
    EXPECT_EQ(e.machine.cursor_column(), 0);
    EXPECT_EQ(e.machine.keys_waiting(), 0u) << "the keys typed after it are flushed";
    EXPECT_EQ(e.count(), 0) << "the record is left as it was";
    EXPECT_EQ(e.machine.stats().calls.count("int21.4c"), 0u)
        << "the program did not go on to its own exit";
  }
}

}  // namespace
