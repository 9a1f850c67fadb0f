// Program files: the image map around the document, the MZ header of the whole file, reading back,
// and refusing files that are not ours.
#include "document/program_file.h"

#include <gtest/gtest.h>
#include <viewer/viewer_layout.h>

#include <algorithm>

#include "document/builder.h"
#include "document/segment_limits.h"
#include "tests/document/bytes.h"

namespace {

namespace layout = viewer_layout;
using document::text_encoding;

std::size_t at(std::uint32_t position) { return 64 + position - 0x0100; }

std::uint16_t word(const std::vector<std::uint8_t>& file, std::uint32_t position) {
  return std::uint16_t(file[at(position)] | file[at(position) + 1] << 8);
}

void set_word(std::vector<std::uint8_t>& file, std::uint32_t position, std::uint16_t value) {
  file[at(position)] = std::uint8_t(value);
  file[at(position) + 1] = std::uint8_t(value >> 8);
}

// A one-line text that makes the image exactly image_size bytes.
// One line of blanks, so that no text lies past the last column a view shows.
std::vector<std::uint8_t> text_for_image(std::size_t image_size) {
  std::size_t length = image_size - (layout::text - 0x0100) - 4;
  std::vector<std::uint8_t> text(length - 2, ' ');
  text.insert(text.end(), {'\r', '\n'});
  return text;
}

TEST(program_file, of_an_empty_document) {
  auto file = document::build_program_file({}, {});
  std::size_t image_size = layout::text - 0x0100 + 2;
  ASSERT_EQ(file.size(), 64 + image_size);
  EXPECT_EQ(word(file, layout::text_length), 0);
  EXPECT_EQ(word(file, layout::entry_count), 1);
  EXPECT_EQ(word(file, layout::line_table_address), layout::text);
  EXPECT_EQ(word(file, layout::text), layout::text) << "the one entry is the end entry";
  for (std::size_t i = 0; i < 80; ++i) EXPECT_EQ(file[at(layout::title_text) + i], 0);
}

TEST(program_file, lays_out_viewer_title_header_text_and_table) {
  auto title = bytes("Read me");
  auto text = bytes("~0Eone\r\n\r\nthree\r\n");
  auto file = document::build_program_file(title, text);

  auto mz = binary::read_mz_header(file);
  EXPECT_EQ(mz.signature, 0x5A4D);
  EXPECT_EQ(std::size_t(mz.pages) * 512 - (mz.last_page_bytes ? 512 - mz.last_page_bytes : 0),
            file.size());
  std::size_t image_size = file.size() - 64;
  EXPECT_EQ(image_size, layout::text - 0x0100 + text.size() + 2 * 4);
  EXPECT_GE((image_size + 15) / 16 + mz.minimum_extra, 4096u);

  auto viewer = layout::viewer_bytes();
  for (std::uint32_t p = 0x0100; p < layout::document_header; ++p) {
    if (p >= layout::title_text && p < layout::title_text + 80u) continue;
    ASSERT_EQ(file[at(p)], viewer[p - 0x0100]) << "viewer byte at " << p;
  }
  std::size_t before = (80 - title.size()) / 2;
  EXPECT_TRUE(
      std::equal(title.begin(), title.end(), file.begin() + at(layout::title_text) + before));
  EXPECT_EQ(word(file, layout::text_length), text.size());
  EXPECT_EQ(word(file, layout::entry_count), 4);
  std::uint16_t table = word(file, layout::line_table_address);
  EXPECT_EQ(table, layout::text + text.size());
  EXPECT_TRUE(std::equal(text.begin(), text.end(), file.begin() + at(layout::text)));
  const std::uint16_t starts[] = {0, 8, 10, std::uint16_t(text.size())};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(word(file, table + 2 * i), layout::text + starts[i]) << i;
  EXPECT_EQ(at(table + 8), file.size()) << "nothing follows the line table";
}

struct round_trip_case {
  const char* name;
  std::string title;
  std::string text;
};
void PrintTo(const round_trip_case& c, std::ostream* os) { *os << c.name; }

class round_trip : public testing::TestWithParam<round_trip_case> {};

TEST_P(round_trip, reads_back_the_same_title_and_bytes) {
  const auto& c = GetParam();
  auto file = document::build_program_file(bytes(c.title), bytes(c.text));
  auto back = document::read_program_file(file);
  EXPECT_EQ(as_string(back.title), c.title);
  EXPECT_EQ(as_string(back.text), c.text);
}

std::string every_byte_line() {
  std::string line;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n' && b != '~') line += char(b);
  }
  return line + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    cases, round_trip,
    testing::Values(round_trip_case{"empty", "", ""},
                    round_trip_case{"full_title", std::string(80, 'T'), "x\r\n"},
                    round_trip_case{"markup", "~0E is no markup here", "~0E~#1a~~b~ c\r\n\r\n"},
                    round_trip_case{"every_byte", "\x01\xFF\xDB", every_byte_line()},
                    round_trip_case{"form_feeds", "Agreement", "\x0C\r\nterms\r\n\x0C\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(program_file, build_refuses_broken_documents_with_their_place) {
  try {
    document::build_program_file(bytes("t"), bytes("ok\r\nbad\rline\r\n"));
    FAIL() << "built";
  } catch (const document::build_error& error) {
    EXPECT_EQ(error.line(), 2);
    EXPECT_EQ(error.column(), 4);
    EXPECT_EQ(std::string(error.what()).rfind("2:4: ", 0), 0u) << error.what();
  }
  EXPECT_THROW(document::build_program_file(bytes(std::string(81, 't')), {}),
               document::build_error);
  std::size_t too_long = document::stack_limit - layout::text - 4 + 1;
  EXPECT_THROW(
      document::build_program_file({}, text_for_image(layout::text - 0x0100 + too_long + 4)),
      document::build_error);
}

TEST(program_file, build_keeps_warnings_apart_from_errors) {
  auto built = document::build_program(bytes("t"), bytes("a ~Fz\r\n"), text_encoding::cp437);
  ASSERT_TRUE(built.built());
  ASSERT_EQ(built.diagnostics.size(), 1u);
  EXPECT_EQ(built.diagnostics[0].input, document::build_input::document);
  EXPECT_EQ(built.diagnostics[0].problem.kind, document::severity::warning);
  EXPECT_EQ(built.diagnostics[0].problem.line, 1);
  EXPECT_EQ(built.diagnostics[0].problem.column, 3);
  EXPECT_EQ(document::read_program_file(built.file).text, bytes("a ~Fz\r\n"));
}

TEST(program_file, minimum_extra_of_0x1a_is_raised_by_one_paragraph) {
  // Find an image size whose plain minimum extra (4096 - paragraphs) has 0x1A as its low byte.
  std::size_t smallest = layout::text - 0x0100 + 6;
  std::size_t paragraphs = 4096 - 0xF1A;
  while (paragraphs * 16 < smallest) paragraphs += 256;
  auto built = document::build_program({}, text_for_image(paragraphs * 16), text_encoding::cp437);
  ASSERT_EQ(built.file.size(), 64 + paragraphs * 16);
  EXPECT_EQ(binary::read_mz_header(built.file).minimum_extra, 4096 - paragraphs + 1);
  EXPECT_EQ(std::count(built.file.begin(), built.file.begin() + 64, 0x1A), 0);
  EXPECT_TRUE(built.diagnostics.empty());
  EXPECT_NO_THROW(document::read_program_file(built.file));
}

TEST(program_file, warns_when_the_page_count_is_0x1a) {
  // 26 pages: files of 12801 to 13312 bytes.
  auto built = document::build_program({}, text_for_image(13000 - 64), text_encoding::cp437);
  ASSERT_EQ(built.file.size(), 13000u);
  ASSERT_EQ(built.file[4], 0x1A);
  ASSERT_EQ(built.diagnostics.size(), 1u);
  EXPECT_EQ(built.diagnostics[0].input, document::build_input::program_file);
  const auto& message = built.diagnostics[0].problem.message;
  EXPECT_NE(message.find("TYPE"), std::string::npos) << message;
  EXPECT_NE(message.find("200 bytes shorter or 313 bytes longer"), std::string::npos) << message;
}

TEST(program_file, warns_when_the_last_page_holds_0x1a_bytes) {
  std::size_t file_size = 26;
  while (file_size < 64 + layout::text - 0x0100 + 6) file_size += 512;
  auto built = document::build_program({}, text_for_image(file_size - 64), text_encoding::cp437);
  ASSERT_EQ(built.file[2], 0x1A);
  ASSERT_EQ(built.diagnostics.size(), 1u);
  const auto& message = built.diagnostics[0].problem.message;
  EXPECT_NE(message.find("1 byte shorter or 1 byte longer"), std::string::npos) << message;
}

struct refusal_case {
  const char* name;
  void (*spoil)(std::vector<std::uint8_t>&);
  const char* says;
};
void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

class refusal : public testing::TestWithParam<refusal_case> {};

TEST_P(refusal, says_why_the_file_is_not_ours) {
  const auto& c = GetParam();
  auto file = document::build_program_file(bytes("Title"), bytes("one\r\ntwo\r\n"));
  c.spoil(file);
  try {
    document::read_program_file(file);
    FAIL() << "read";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, refusal,
    testing::Values(
        refusal_case{"not_mz", [](auto& f) { f[0] = 'Z'; }, "does not begin with \"MZ\""},
        refusal_case{"too_short", [](auto& f) { f.resize(40); }, "too few"},
        refusal_case{"relocations", [](auto& f) { f[6] = 1; }, "relocation count"},
        refusal_case{"initial_sp", [](auto& f) { f[0x10] = 0; }, "initial SP"},
        refusal_case{"reserved_bytes", [](auto& f) { f[0x30] = 1; }, "0x1C to 0x3F"},
        refusal_case{"cut_short", [](auto& f) { f.pop_back(); }, "sizes disagree"},
        refusal_case{"grown", [](auto& f) { f.push_back(0); }, "sizes disagree"},
        refusal_case{"minimum_extra", [](auto& f) { f[0x0A] ^= 4; }, "minimum extra"},
        refusal_case{"viewer_code", [](auto& f) { f[at(layout::viewer_code)] ^= 0xFF; },
                     "built by a different viewer"},
        refusal_case{"second_group", [](auto& f) { f[at(layout::second_group)] ^= 0xFF; },
                     "built by a different viewer"},
        refusal_case{"text_length", [](auto& f) { set_word(f, layout::text_length, 9); },
                     "header fields disagree"},
        refusal_case{"entry_count_zero", [](auto& f) { set_word(f, layout::entry_count, 0); },
                     "entry_count is 0"},
        refusal_case{"entry_count", [](auto& f) { set_word(f, layout::entry_count, 4); },
                     "sizes disagree"},
        refusal_case{"line_table_entry",
                     [](auto& f) {
                       std::uint16_t table = word(f, layout::line_table_address);
                       set_word(f, table + 2, word(f, table + 2) + 1);
                     },
                     "entry 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(program_file, title_characters_survive_even_when_they_look_like_padding_inside) {
  auto back =
      document::read_program_file(document::build_program_file(bytes(std::string("a\0b", 3)), {}));
  EXPECT_EQ(back.title, bytes(std::string("a\0b", 3)));
}

}  // namespace
