// The ANSI and HTML forms of a screen, parsed back to glyphs and attributes and compared with the
// JSON dump of the same run: a test program's cells (00h, FFh, control glyphs, box drawing,
// blinking) and pages of the guide.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "platform/pc/key_script.h"
#include "screens/ansi_picture.h"
#include "screens/html_screen.h"
#include "screens/screen_dump.h"
#include "tests/pc/test_program.h"

namespace {

using pc_test::int10;
using pc_test::rc;

// The screen as the dumps give it: each row's glyph text and its attributes in hex.
struct parsed_screen {
  std::vector<std::string> rows;
  std::vector<std::string> attrs;
};

std::string hex_byte(int v) {
  static constexpr char digits[] = "0123456789abcdef";
  return {digits[v >> 4 & 15], digits[v & 15]};
}

std::size_t code_points(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// With blinking off, a bright background is how bit 7 shows.
int attribute_of(int foreground, int background, bool blink) {
  return (blink || background > 7 ? 0x80 : 0) | (background & 7) << 4 | foreground;
}

std::string unescape(const std::string& html) {
  static const std::regex entity("&(amp|lt|gt|quot);");
  std::string out;
  auto begin = std::sregex_iterator(html.begin(), html.end(), entity);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    out += html.substr(last, it->position() - last);
    std::string name = (*it)[1];
    out += name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">" : "\"";
    last = it->position() + it->length();
  }
  return out + html.substr(last);
}

parsed_screen parse_html(const std::string& page) {
  parsed_screen s;
  std::size_t start = page.find("<pre class=\"screen\">"), end = page.find("</pre>");
  EXPECT_NE(start, std::string::npos);
  std::string pre = page.substr(start + 20, end - start - 20);
  static const std::regex span("<span class=\"f(\\d+) b(\\d+)( k)?( cursor)?\">([^<]*)</span>");
  std::size_t line_start = 0;
  for (std::size_t at; (at = pre.find('\n', line_start)) != std::string::npos;
       line_start = at + 1) {
    std::string line = pre.substr(line_start, at - line_start), text, attrs;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), span);
         it != std::sregex_iterator(); ++it) {
      std::string glyphs = unescape((*it)[5]);
      int attribute = attribute_of(std::stoi((*it)[1]), std::stoi((*it)[2]), (*it)[3].matched);
      text += glyphs;
      for (std::size_t i = 0; i < code_points(glyphs); ++i) attrs += hex_byte(attribute);
    }
    s.rows.push_back(text);
    s.attrs.push_back(attrs);
  }
  EXPECT_EQ(line_start, pre.size()) << "every row ends with a newline";
  return s;
}

// ANSI colour numbers in their own order (1 red, 4 blue) back to PC colours (1 blue, 4 red).
constexpr int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

parsed_screen parse_ansi(const std::string& text) {
  parsed_screen s;
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  std::size_t line_start = 0;
  for (std::size_t at; (at = text.find('\n', line_start)) != std::string::npos;
       line_start = at + 1) {
    std::string line = text.substr(line_start, at - line_start), glyphs, attrs;
    int foreground = 7, background = 0;
    bool blink = false;
    std::size_t last = 0;
    auto emit = [&](const std::string& run) {
      glyphs += run;
      for (std::size_t i = 0; i < code_points(run); ++i)
        attrs += hex_byte(attribute_of(foreground, background, blink));
    };
    for (auto it = std::sregex_iterator(line.begin(), line.end(), sgr);
         it != std::sregex_iterator(); ++it) {
      emit(line.substr(last, it->position() - last));
      last = it->position() + it->length();
      std::string params = (*it)[1];
      std::stringstream list(params);
      for (std::string p; std::getline(list, p, ';');) {
        int v = p.empty() ? 0 : std::stoi(p);
        if (v == 0) foreground = 7, background = 0, blink = false;
        if (v == 5) blink = true;
        if (v >= 30 && v <= 37) foreground = pc_of_ansi[v - 30];
        if (v >= 90 && v <= 97) foreground = 8 + pc_of_ansi[v - 90];
        if (v >= 40 && v <= 47) background = pc_of_ansi[v - 40];
        if (v >= 100 && v <= 107) background = 8 + pc_of_ansi[v - 100];
      }
    }
    emit(line.substr(last));
    s.rows.push_back(glyphs);
    s.attrs.push_back(attrs);
  }
  EXPECT_EQ(line_start, text.size()) << "every row ends with a newline";
  return s;
}

// Cells at row 0 from column 0: 00h, FFh, 19h, B3h, '<', '&', each with its own attribute, one of
// them blinking.
std::vector<std::uint8_t> painted_program() {
  pc_test::service_program p;
  const std::uint8_t bytes[] = {0x00, 0xFF, 0x19, 0xB3, '<', '&', 0xDB};
  const std::uint8_t attrs[] = {0x07, 0x1E, 0x8F, 0x70, 0x0A, 0xC4, 0xF0};
  for (int i = 0; i < 7; ++i) {
    p.add(int10(0x02, 0, 0, 0, rc(0, i)));
    p.add(int10(0x09, bytes[i], attrs[i], 1));
  }
  p.add(int10(0x02, 0, 0, 0, rc(7, 9)));
  return p.file();
}

std::vector<std::uint8_t> guide() {
  std::ifstream in(DELIVERABLES_BINARY_DIR "/GUIDE.EXE", std::ios::binary);
  EXPECT_TRUE(in) << "GUIDE.EXE is built with the tests";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct run_case {
  const char* name;
  bool from_guide;
  const char* keys;
};

const run_case runs[] = {
    {"painted_cells", false, ""},
    {"guide_first_page", true, ""},
    {"guide_menu", true, "F10"},
    {"guide_last_page", true, "End"},
};

void PrintTo(const run_case& c, std::ostream* os) { *os << c.name; }

class text_formats : public ::testing::TestWithParam<run_case> {};

TEST_P(text_formats, parse_back_to_the_json_dump_of_the_same_run) {
  const run_case& c = GetParam();
  pc::machine m;
  m.load(c.from_guide ? guide() : painted_program());
  for (std::uint16_t key : pc::parse_key_script(c.keys)) m.push_key(key);
  pc::run_result result = m.run();
  nlohmann::json dump = screens::screen_dump_json(m, result);
  std::vector<std::string> rows = dump["rows"], attrs = dump["attrs"];
  screens::text_screen screen = screens::read_screen(m);

  for (bool no_blink : {false, true}) {
    SCOPED_TRACE(no_blink ? "blinking off" : "blinking on");
    screens::picture_options options{.no_blink = no_blink, .cursor = true};
    parsed_screen html = parse_html(screens::html_picture(screen, options));
    EXPECT_EQ(html.rows, rows);
    EXPECT_EQ(html.attrs, attrs);
    parsed_screen ansi = parse_ansi(screens::ansi_picture(screen, options));
    EXPECT_EQ(ansi.rows, rows);
    EXPECT_EQ(ansi.attrs, attrs);
  }
}

INSTANTIATE_TEST_SUITE_P(runs, text_formats, ::testing::ValuesIn(runs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(html_picture, blinks_by_css_and_marks_the_cursor) {
  pc::machine m;
  m.load(painted_program());
  m.run();
  std::string page = screens::html_picture(screens::read_screen(m), {.cursor = true});
  EXPECT_NE(page.find("@keyframes"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"f15 b0 k\">\u2193</span>"), std::string::npos);
  EXPECT_NE(page.find(".f6{color:#aa5500}"), std::string::npos) << "colour 6 is brown";
  EXPECT_EQ(page.find("http"), std::string::npos) << "nothing is fetched from elsewhere";
  // The cursor sits at row 7, column 9: the row's tenth cell opens a span of its own.
  std::string row7 = page.substr(page.find("<pre"));
  for (int i = 0; i < 7; ++i) row7 = row7.substr(row7.find('\n') + 1);
  EXPECT_NE(row7.find("</span><span class=\"f7 b0 cursor\"> </span>"), std::string::npos);
}

}  // namespace
