// BIOS int 16h keyboard and DOS console output (int 21h 02h, 09h), termination, unsupported
// services and the call counts.
#include <gtest/gtest.h>

#include <regex>

#include "tests/pc/test_program.h"

namespace {

using pc_test::char_at;
using pc_test::int10;
using pc_test::int16;
using pc_test::int21;
using pc_test::rc;
using pc_test::row_text;

constexpr std::uint16_t key_a = 0x1E61;
constexpr std::uint16_t key_esc = 0x011B;
constexpr std::uint16_t key_f1 = 0x3B00;
constexpr std::uint16_t zero_flag = 0x0040;  // ZF, bit 6 of FLAGS

TEST(bios_keyboard, check_for_key_looks_without_taking) {
  pc_test::service_program p;
  std::size_t look = p.add(int16(0x01));
  std::size_t take = p.add(int16(0x00));
  std::size_t empty = p.add(int16(0x01));
  pc::machine m;
  m.load(p.file());
  m.push_key(key_a);
  auto result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
  EXPECT_FALSE(p.result(m, look).flags & zero_flag) << "a key waits";
  EXPECT_EQ(p.result(m, look).ax, key_a);
  EXPECT_EQ(p.result(m, take).ax, key_a) << "01h left the key for 00h";
  EXPECT_TRUE(p.result(m, empty).flags & zero_flag) << "no key waits";
}

TEST(bios_keyboard, read_key_returns_keys_in_order) {
  pc_test::service_program p;
  std::size_t first = p.add(int16(0x00));
  std::size_t second = p.add(int16(0x00));
  std::size_t third = p.add(int16(0x00));
  pc::machine m;
  m.load(p.file());
  for (std::uint16_t key : {key_f1, key_a, key_esc}) m.push_key(key);
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  EXPECT_EQ(p.result(m, first).ax, key_f1);
  EXPECT_EQ(p.result(m, second).ax, key_a);
  EXPECT_EQ(p.result(m, third).ax, key_esc);
}

TEST(bios_keyboard, read_key_with_an_empty_buffer_waits_and_resumes) {
  pc_test::service_program p;
  p.add(int10(0x0E, 'x'));
  std::size_t read = p.add(int16(0x00));
  p.add(int10(0x0E, 'y'));
  pc::machine m;
  m.load(p.file());

  auto waiting = m.run();
  ASSERT_EQ(waiting.reason, pc::stop_reason::waiting) << waiting.message;
  EXPECT_EQ(row_text(m, 0, 0, 2), "x ") << "stopped at the read, before the next call";
  EXPECT_EQ(m.run().reason, pc::stop_reason::waiting) << "still no key";

  m.push_key(key_esc);
  auto ended = m.run();
  ASSERT_EQ(ended.reason, pc::stop_reason::ended) << ended.message;
  EXPECT_EQ(p.result(m, read).ax, key_esc);
  EXPECT_EQ(row_text(m, 0, 0, 2), "xy");
  EXPECT_EQ(m.stats().calls.at("int16.00"), 1u) << "a read that waited is still one call";
  EXPECT_EQ(m.run().reason, pc::stop_reason::ended) << "an ended machine stays ended";
}

TEST(dos_console, character_output_goes_through_the_teletype) {
  pc_test::service_program p;
  p.add(int10(0x02, 0, 0, 0, rc(3, 70)));
  std::size_t out = 0;
  for (char c : std::string_view("ab\r\ncd\b\bE"))
    out = p.add(int21(0x02, 0, 0, 0, std::uint8_t(c)));
  pc::machine m;
  m.load(p.file());
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  EXPECT_EQ(row_text(m, 3, 70, 2), "ab");
  EXPECT_EQ(row_text(m, 4, 0, 2), "Ed");
  EXPECT_EQ(m.cursor_row(), 4);
  EXPECT_EQ(m.cursor_column(), 1);
  EXPECT_EQ(p.result(m, out).ax & 0xFF, 'E') << "AL returns the character written";
}

TEST(dos_console, print_string_stops_at_the_dollar) {
  pc_test::service_program p;
  std::uint16_t text = p.add_text("Hello,\r\n  world\a$not shown$");
  p.add(int10(0x02, 0, 0, 0, rc(10, 0)));
  std::size_t print = p.add(int21(0x09, 0, 0, 0, text));
  pc::machine m;
  m.load(p.file());
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  EXPECT_EQ(row_text(m, 10, 0, 8), "Hello,  ");
  EXPECT_EQ(row_text(m, 11, 0, 10), "  world   ");
  EXPECT_EQ(m.cursor_row(), 11);
  EXPECT_EQ(m.cursor_column(), 7);
  EXPECT_EQ(p.result(m, print).ax & 0xFF, '$');
}

TEST(dos_console, scrolling_print_keeps_the_screen_in_order) {
  pc_test::service_program p;
  std::uint16_t text = p.add_text("line\r\n$");
  for (int i = 0; i < 30; ++i) p.add(int21(0x09, 0, 0, 0, text));
  pc::machine m;
  m.load(p.file());
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  for (int row = 0; row < 24; ++row) EXPECT_EQ(row_text(m, row, 0, 5), "line ") << "row " << row;
  EXPECT_EQ(row_text(m, 24, 0, 5), "     ");
  EXPECT_EQ(m.cursor_row(), 24);
  EXPECT_EQ(m.cursor_column(), 0);
}

TEST(dos_terminate, exit_codes) {
  struct row {
    const char* name;
    pc_test::call call;
    int exit_code;
  } rows[] = {
      {"4Ch hands AL back", int21(0x4C, 0x2A), 42},
      {"4Ch with 0", int21(0x4C, 0x00), 0},
      {"4Ch with FFh", int21(0x4C, 0xFF), 255},
      {"int 20h ends with 0", {0x20, 0x4C07}, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    pc_test::service_program p;
    p.add(r.call);
    p.add(int10(0x0E, '!'));  // never reached
    pc::machine m;
    m.load(p.file());
    auto result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
    EXPECT_EQ(result.exit_code, r.exit_code);
    EXPECT_EQ(char_at(m, 0, 0), ' ');
  }
}

TEST(dos_version, reports_a_dos_with_handle_services) {
  pc_test::service_program p;
  std::size_t version = p.add(int21(0x30));
  pc::machine m;
  m.load(p.file());
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  EXPECT_GE(p.result(m, version).ax & 0xFF, 2) << "handles (3Ch..40h) came with DOS 2";
}

TEST(unsupported_services, stop_the_run_naming_the_service_and_place) {
  struct row {
    const char* name;
    pc_test::call call;
    const char* service;
  } rows[] = {
      {"DOS exec", int21(0x4B), "int 21h AH=4Bh"},
      {"DOS get date", int21(0x2A), "int 21h AH=2Ah"},
      {"BIOS set video mode", int10(0x00, 0x13), "int 10h AH=00h"},
      {"enhanced keyboard read", int16(0x10), "int 16h AH=10h"},
      {"disk services", {0x13, 0x0201}, "int 13h AH=02h"},
      {"multiplex", {0x2F, 0x1600}, "int 2Fh AH=16h"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    pc_test::service_program p;
    p.add(r.call);
    pc::machine m;
    m.load(p.file());
    auto result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::fault);
    EXPECT_NE(result.message.find(std::string("unsupported service ") + r.service),
              std::string::npos)
        << result.message;
    char segment[8];
    std::snprintf(segment, sizeof segment, "%04X", m.psp_segment());
    EXPECT_TRUE(std::regex_search(result.message,
                                  std::regex(std::string(" at ") + segment + ":[0-9A-F]{4} ")))
        << result.message;
    EXPECT_NE(result.message.find("AX="), std::string::npos) << result.message;
    auto again = m.run();
    EXPECT_EQ(again.reason, pc::stop_reason::fault);
    EXPECT_EQ(again.message, result.message);
  }
}

TEST(statistics, count_every_service_call_by_interrupt_and_function) {
  pc_test::service_program p;
  std::uint16_t text = p.add_text("ab$");
  for (int i = 0; i < 3; ++i) p.add(int10(0x0E, 'x'));
  p.add(int10(0x02, 0, 0, 0, rc(1, 1)));
  p.add(int10(0x02, 0, 0, 0, rc(2, 2)));
  p.add(int21(0x09, 0, 0, 0, text));
  p.add(int16(0x00));
  pc::machine m;
  m.load(p.file());
  m.push_key(key_a);
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  const auto& calls = m.stats().calls;
  std::map<std::string, std::uint64_t> expected = {
      {"int10.0e", 3}, {"int10.02", 2}, {"int21.09", 1}, {"int16.00", 1}, {"int21.4c", 1}};
  EXPECT_EQ(calls, expected);
  EXPECT_GT(m.stats().instructions, 7u);
}

}  // namespace
