// foliant build, extract and info as processes: outputs, messages with places, exit status, and no
// output file left behind by a failed build.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <viewer/viewer_layout.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "document/program_file.h"
#include "document/segment_limits.h"
#include "tests/cli/foliant_process.h"

namespace {

using namespace cli_test;

TEST_F(foliant_commands, build_then_extract_gives_back_title_and_document) {
  const std::string source =
      "~0EWelcome to the caf\u00E9\n\n~#1\u2554\u2550\u2557 menu \u2591\u00A0x\n\f\n~~ done ~?\n";
  write_text(dir / "doc.txt", source);
  auto built = run({"build", "--title", "Caf\u00E9 guide", "doc.txt", "-o", "GUIDE.EXE"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");

  auto contents = document::read_program_file(program("GUIDE.EXE"));
  EXPECT_EQ(std::string(contents.title.begin(), contents.title.end()), "Caf\x82 guide");
  std::string text(contents.text.begin(), contents.text.end());
  EXPECT_EQ(
      text,
      "~0EWelcome to the caf\x82\r\n\r\n~#1\xC9\xCD\xBB menu \xB0\xFFx\r\n\x0C\r\n~~ done ~?\r\n");

  auto extracted = run({"extract", "GUIDE.EXE", "-o", "out"});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(read_text(dir / "out/document.txt"), source);
  EXPECT_EQ(read_text(dir / "out/title.txt"), "Caf\u00E9 guide\n");

  // The extracted files build the same program file again.
  auto again =
      run({"build", "--title-file", "out/title.txt", "out/document.txt", "-o", "AGAIN.EXE"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(program("AGAIN.EXE"), program("GUIDE.EXE"));
}

TEST_F(foliant_commands, cp437_documents_and_extracts_keep_their_bytes) {
  const std::string raw = "\x82t\x82\r\n\xDB\xB1 ~0A\r\n";
  write_text(dir / "doc.txt", raw);
  write_text(dir / "title.txt", "\x80\x81\r\n");
  auto built =
      run({"build", "--encoding", "cp437", "--title-file", "title.txt", "doc.txt", "-o", "A.EXE"});
  ASSERT_EQ(built.status, 0) << built.err;
  auto extracted = run({"extract", "--encoding", "cp437", "A.EXE", "-o", "out"});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(read_text(dir / "out/document.txt"), raw);
  EXPECT_EQ(read_text(dir / "out/title.txt"), "\x80\x81\r\n");
}

TEST_F(foliant_commands, crlf_sources_build_the_same_file_as_lf_sources) {
  write_text(dir / "lf.txt", "one\n\ntwo\n");
  write_text(dir / "crlf.txt", "one\r\n\r\ntwo\r\n");
  ASSERT_EQ(run({"build", "--title", "t", "lf.txt", "-o", "LF.EXE"}).status, 0);
  ASSERT_EQ(run({"build", "--title", "t", "crlf.txt", "-o", "CRLF.EXE"}).status, 0);
  EXPECT_EQ(program("LF.EXE"), program("CRLF.EXE"));
}

TEST_F(foliant_commands, a_warning_names_its_place_and_the_build_succeeds) {
  write_text(dir / "doc.txt", "ok\nprice ~5 each\n");
  auto built = run({"build", "--title", "t", "doc.txt", "-o", "W.EXE"});
  EXPECT_EQ(built.status, 0);
  EXPECT_NE(built.err.find("doc.txt:2:7: warning:"), std::string::npos) << built.err;
  EXPECT_NE(built.err.find("\"~~\""), std::string::npos) << built.err;
  EXPECT_TRUE(fs::exists(dir / "W.EXE"));
}

struct failure_case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> inputs;  // file name, content
  std::vector<std::string> args;                            // output is OUT.EXE
  const char* says;
};
void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

class failing_build : public foliant_commands, public testing::WithParamInterface<failure_case> {};

TEST_P(failing_build, reports_the_place_exits_1_and_leaves_no_output) {
  const auto& c = GetParam();
  for (const auto& [name, content] : c.inputs) write_text(dir / name, content);
  std::vector<std::string> args{"build"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"-o", "OUT.EXE"});
  auto before = files();

  auto r = run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(files(), before) << "a failed build leaves no file behind";

  write_text(dir / "OUT.EXE", "previous program");
  r = run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_text(dir / "OUT.EXE"), "previous program") << "an existing output stays as it was";
}

// With its CR LF and two table entries this one line ends 6 bytes past the stack reserve.
const std::string too_large(document::stack_limit - viewer_layout::text, 'x');

INSTANTIATE_TEST_SUITE_P(
    cases, failing_build,
    testing::Values(failure_case{"missing_document",
                                 {},
                                 {"--title", "t", "nothere.txt"},
                                 "nothere.txt: cannot open the file"},
                    failure_case{"invalid_utf8",
                                 {{"doc.txt", "fine\nab\xC3(\n"}},
                                 {"--title", "t", "doc.txt"},
                                 "doc.txt:2:3: invalid UTF-8"},
                    failure_case{"unmappable",
                                 {{"doc.txt", "cost \u20AC5\n"}},
                                 {"--title", "t", "doc.txt"},
                                 "doc.txt:1:6: the character U+20AC"},
                    failure_case{"lone_cr_utf8",
                                 {{"doc.txt", "a\rb\n"}},
                                 {"--title", "t", "doc.txt"},
                                 "doc.txt:1:2: a CR"},
                    failure_case{"lone_lf_cp437",
                                 {{"doc.txt", "ok\r\nab\ncd\r\n"}},
                                 {"--encoding", "cp437", "--title", "t", "doc.txt"},
                                 "doc.txt:2:3: an LF"},
                    failure_case{"unended_last_line_cp437",
                                 {{"doc.txt", "one\r\ntwo"}},
                                 {"--encoding", "cp437", "--title", "t", "doc.txt"},
                                 "doc.txt:2:4: the last line does not end with CR LF"},
                    failure_case{"lf_glyph_named_at_its_place",
                                 {{"doc.txt", "first line\nab\u25D9cd\nxy\u266Az\nlast ~5\n"}},
                                 {"--title", "t", "doc.txt"},
                                 "doc.txt:2:3: the character U+25D9 \"\u25D9\" is code page 437 "
                                 "byte 0x0A (LF)"},
                    failure_case{"label_is_tilde",
                                 {{"doc.txt", "x\n~#~\n"}},
                                 {"--title", "t", "doc.txt"},
                                 "doc.txt:2:3: the label character"},
                    failure_case{"too_large",
                                 {{"doc.txt", too_large + "\n"}},
                                 {"--title", "t", "doc.txt"},
                                 "doc.txt:1:1: the document is 6 bytes too large"},
                    failure_case{"title_too_long",
                                 {{"doc.txt", "x\n"}},
                                 {"--title", std::string(81, 'T'), "doc.txt"},
                                 "--title:1:81: the title is 81"},
                    failure_case{"title_unmappable",
                                 {{"doc.txt", "x\n"}},
                                 {"--title", "ok \u2713", "doc.txt"},
                                 "--title:1:4: the character U+2713"},
                    failure_case{"title_file_two_lines",
                                 {{"doc.txt", "x\n"}, {"t.txt", "one\ntwo\n"}},
                                 {"--title-file", "t.txt", "doc.txt"},
                                 "t.txt:1:4: the title is one line"},
                    failure_case{"title_file_missing",
                                 {{"doc.txt", "x\n"}},
                                 {"--title-file", "no.txt", "doc.txt"},
                                 "no.txt: cannot open the file"},
                    failure_case{"no_key_for_a_marker_is_only_a_warning_beside_an_error",
                                 {{"doc.txt", "~#A\n\u20AC\n"}},
                                 {"--title", "t", "doc.txt"},
                                 "doc.txt:1:1: warning: no key reaches"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(foliant_commands, output_into_a_missing_folder_fails_cleanly) {
  write_text(dir / "doc.txt", "x\n");
  auto r = run({"build", "--title", "t", "doc.txt", "-o", "nowhere/OUT.EXE"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nowhere/OUT.EXE: "), std::string::npos) << r.err;
}

TEST_F(foliant_commands, info_json_gives_sizes_positions_and_figures) {
  write_text(dir / "doc.txt", "~0Atop\n\n~#1\n" + std::string(81, 'w') + "\n");
  ASSERT_EQ(run({"build", "--title", "Info", "doc.txt", "-o", "I.EXE"}).status, 0);
  auto r = run({"info", "I.EXE", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  std::size_t text_length = 6 + 2 + 2 + 3 + 2 + 81 + 2;
  std::size_t image_end = viewer_layout::text + text_length + 2 * 5;
  EXPECT_EQ(j["file_size"], program("I.EXE").size());
  EXPECT_EQ(j["image_size"], image_end - 0x0100);
  EXPECT_EQ(j["positions"]["title_text"], viewer_layout::title_text);
  EXPECT_EQ(j["positions"]["text"], viewer_layout::text);
  EXPECT_EQ(j["positions"]["line_table"], viewer_layout::text + text_length);
  EXPECT_EQ(j["positions"]["image_end"], image_end);
  EXPECT_EQ(j["free_below_stack"], document::stack_limit - image_end);
  EXPECT_EQ(j["header"]["entry_count"], 5);
  EXPECT_EQ(j["mz"]["initial_sp"], 0xFFFE);
  EXPECT_EQ(j["title"]["leading_nul"], 38);
  EXPECT_EQ(j["title"]["characters"], 4);
  const auto& s = j["statistics"];
  EXPECT_EQ(s["lines"], 4);
  EXPECT_EQ(s["empty_lines"], 1);
  EXPECT_EQ(s["leading_colour_code"], "0x0A");
  EXPECT_EQ(s["colour_codes_by_attribute"]["0x0A"], 1);
  EXPECT_EQ(s["longest_line"]["length"], 81);
  EXPECT_EQ(s["longest_line"]["row"], 4) << "rows count from 1, as the status row does";
  EXPECT_EQ(s["longest_line"]["line_index"], 3);
  EXPECT_EQ(s["wide_lines"], 1);
  EXPECT_EQ(s["label_markers"][0]["row"], 3);
  EXPECT_EQ(s["label_markers"][0]["line_index"], 2);
  EXPECT_EQ(s["label_markers"][0]["label"], "1");
  EXPECT_EQ(s["label_markers"][0]["key"], "F1");
  EXPECT_EQ(j["mz"]["512_byte_pages"], (program("I.EXE").size() + 511) / 512);

  auto text = run({"info", "I.EXE"});
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("lines 4, empty 1"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("longest line 81 bytes before its CR LF (line 4)"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("label markers 1: F1 at 3\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("leading colour code 0x0A"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("512-byte pages"), std::string::npos) << text.out;
}

TEST_F(foliant_commands, extract_and_info_refuse_a_file_that_is_not_ours) {
  write_text(dir / "doc.txt", "x\n");
  ASSERT_EQ(run({"build", "--title", "t", "doc.txt", "-o", "X.EXE"}).status, 0);
  auto bytes = read_text(dir / "X.EXE");
  bytes[64 + viewer_layout::viewer_code - 0x0100] ^= 0x55;
  write_text(dir / "X.EXE", bytes);
  write_text(dir / "NOTES.TXT", "just text\n");

  for (const char* command : {"extract", "info"}) {
    auto r = run({command, "X.EXE", "-o", "out"});
    if (std::string(command) == "info") r = run({command, "X.EXE"});
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find("X.EXE: built by a different viewer"), std::string::npos) << r.err;
    r = run({command, "NOTES.TXT"});
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find("NOTES.TXT: not an MS-DOS program file"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir / "out/document.txt"));
  EXPECT_FALSE(fs::exists(dir / "document.txt"));
}

TEST_F(foliant_commands, every_command_has_help) {
  for (const char* command : {"build", "extract", "info"}) {
    auto r = run({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_NE(r.out.find("--help"), std::string::npos) << command;
  }
  EXPECT_NE(run({"build", "--help"}).out.find("--encoding"), std::string::npos);
}

TEST_F(foliant_commands, an_unknown_encoding_is_refused) {
  write_text(dir / "doc.txt", "x\n");
  auto r = run({"build", "--encoding", "latin1", "--title", "t", "doc.txt", "-o", "E.EXE"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("latin1"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "E.EXE"));
}

}  // namespace
