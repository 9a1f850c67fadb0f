// Screen dumps: the JSON of a stopped run and the text of the 25 rows.
#include "screens/screen_dump.h"

#include <gtest/gtest.h>

#include "tests/pc/test_program.h"

namespace {

using pc_test::int10;
using pc_test::rc;

// Cells at row 0 from column 0: bytes 00h, FFh, 19h, B3h, 'A', each with its own attribute.
pc_test::service_program painted() {
  pc_test::service_program p;
  const std::uint8_t bytes[] = {0x00, 0xFF, 0x19, 0xB3, 'A'};
  const std::uint8_t attrs[] = {0x07, 0x1E, 0x8F, 0x70, 0x0A};
  for (int i = 0; i < 5; ++i) {
    p.add(int10(0x02, 0, 0, 0, rc(0, i)));
    p.add(int10(0x09, bytes[i], attrs[i], 1));
  }
  p.add(int10(0x02, 0, 0, 0, rc(7, 9)));
  return p;
}

std::size_t code_points(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(screen_dump, json_of_an_ended_run) {
  auto p = painted();
  pc::machine m;
  m.load(p.file());
  auto result = m.run();
  auto dump = screens::screen_dump_json(m, result);

  EXPECT_EQ(dump["state"], "ended");
  EXPECT_EQ(dump["exit_code"], 0);
  EXPECT_EQ(dump["message"], result.message);
  EXPECT_EQ(dump["cursor"], nlohmann::json::array({7, 9}));
  ASSERT_EQ(dump["rows"].size(), 25u);
  ASSERT_EQ(dump["bytes"].size(), 25u);
  ASSERT_EQ(dump["attrs"].size(), 25u);
  // 00h shows as a blank, FFh as a no-break space, 19h as its arrow glyph, B3h as a box line.
  std::string row0 = dump["rows"][0];
  EXPECT_EQ(row0.substr(0, 10), " \u00A0\u2193\u2502A");
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(code_points(dump["rows"][row].get<std::string>()), 80u) << "row " << row;
    EXPECT_EQ(dump["bytes"][row].get<std::string>().size(), 160u) << "row " << row;
    EXPECT_EQ(dump["attrs"][row].get<std::string>().size(), 160u) << "row " << row;
  }
  EXPECT_EQ(dump["bytes"][0].get<std::string>().substr(0, 12), "00ff19b34120");
  EXPECT_EQ(dump["attrs"][0].get<std::string>().substr(0, 12), "071e8f700a07");
  std::string blank_row;
  for (int i = 0; i < 80; ++i) blank_row += "20";
  EXPECT_EQ(dump["bytes"][24], blank_row);
  EXPECT_EQ(dump["stats"]["calls"]["int10.09"], 5);
  EXPECT_EQ(dump["stats"]["calls"]["int10.02"], 6);
  EXPECT_EQ(dump["stats"]["instructions"], m.stats().instructions);
  EXPECT_GT(dump["stats"]["instructions"].get<std::uint64_t>(), 0u);
}

TEST(screen_dump, json_of_a_waiting_and_of_a_faulted_run) {
  pc_test::service_program waiting;
  waiting.add(pc_test::int16(0x00));
  pc::machine m;
  m.load(waiting.file());
  auto result = m.run();
  auto dump = screens::screen_dump_json(m, result);
  EXPECT_EQ(dump["state"], "waiting");
  EXPECT_TRUE(dump["exit_code"].is_null());

  pc_test::service_program faulting;
  faulting.add(pc_test::int21(0x4B));
  pc::machine f;
  f.load(faulting.file());
  result = f.run();
  dump = screens::screen_dump_json(f, result);
  EXPECT_EQ(dump["state"], "fault");
  EXPECT_TRUE(dump["exit_code"].is_null());
  EXPECT_NE(dump["message"].get<std::string>().find("int 21h AH=4Bh"), std::string::npos);
}

TEST(screen_dump, text_is_the_25_rows) {
  auto p = painted();
  pc::machine m;
  m.load(p.file());
  m.run();
  std::string text = screens::screen_dump_text(m);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "every row ends with a newline";
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0].substr(0, 10), " \u00A0\u2193\u2502A");
  EXPECT_EQ(lines[24], std::string(80, ' '));
}

}  // namespace
