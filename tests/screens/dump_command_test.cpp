// foliant run --dump with the picture formats (standard output or --output, a file that cannot
// be written), and foliant html's page and errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct outcome {
  int status = -1;
  std::string out;
};

// Runs foliant through the shell; the arguments are plain words.
outcome foliant(const std::string& args) {
  std::string command = "'" FOLIANT "' " + args + " 2>&1";
  outcome o;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) o.out.append(buffer, n);
  int raw = pclose(pipe);
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return o;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string guide = DELIVERABLES_BINARY_DIR "/GUIDE.EXE";

TEST(dump_command, each_format_goes_to_standard_output_or_to_the_output_file) {
  test_support::scratch_folder dir("dump-command");
  struct format_case {
    const char* format;
    std::string begins;
  };
  const format_case formats[] = {
      {"png", "\x89PNG\r\n\x1a\n"},
      {"html", "<!DOCTYPE html>"},
      {"ansi", "\x1b[0;97;40m"},
      {"json", "{"},
  };
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    outcome printed = foliant("run " + guide + " --keys F10 --dump " + f.format);
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out.substr(0, f.begins.size()), f.begins);
    fs::path file = dir / (std::string("screen.") + f.format);
    outcome written =
        foliant("run " + guide + " --keys F10 --dump " + f.format + " --output " + file.string());
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(read(file), printed.out);
  }
}

TEST(dump_command, an_output_that_cannot_be_written_is_named_and_leaves_nothing) {
  test_support::scratch_folder dir("dump-unwritable");
  fs::path missing = dir / "no_such_folder" / "screen.png";
  outcome o = foliant("run " + guide + " --dump png --output " + missing.string());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find(missing.string()), std::string::npos) << o.out;
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST(dump_command, a_scale_out_of_range_is_a_usage_error) {
  outcome o = foliant("run " + guide + " --dump png --scale 0");
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.out.find("--scale"), std::string::npos) << o.out;
}

TEST(html_command, writes_one_page_that_needs_nothing_else) {
  test_support::scratch_folder dir("html-command");
  fs::path page = dir / "screens.html";
  outcome o = foliant(std::string("html ") + SCREENS_SAMPLE + " -o " + page.string());
  ASSERT_EQ(o.status, 0) << o.out;
  std::string html = read(page);
  EXPECT_NE(html.find("<title>The screens sample</title>"), std::string::npos);
  EXPECT_NE(html.find("<pre class=\"screen\" id=\"s0\">"), std::string::npos);
  for (const char* outside : {"http:", "https:", "src=", "<link", "@import"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  EXPECT_NE(html.find("&lt;tags&gt; &amp; ampersands"), std::string::npos);
}

TEST(html_command, refuses_what_it_cannot_read_or_write) {
  test_support::scratch_folder dir("html-errors");
  std::ofstream(dir / "NOTOURS.EXE") << "MZ and nothing of ours";
  struct error_case {
    std::string args, names;
  };
  const error_case cases[] = {
      {(dir / "NOTOURS.EXE").string() + " -o " + (dir / "a.html").string(), "NOTOURS.EXE"},
      {(dir / "MISSING.EXE").string() + " -o " + (dir / "a.html").string(), "MISSING.EXE"},
      {std::string(SCREENS_SAMPLE) + " -o " + (dir / "no" / "a.html").string(), "a.html"},
  };
  for (const auto& c : cases) {
    outcome o = foliant("html " + c.args);
    EXPECT_EQ(o.status, 1) << c.args;
    EXPECT_NE(o.out.find(c.names), std::string::npos) << o.out;
    EXPECT_FALSE(fs::exists(dir / "a.html")) << c.args;
  }
}

}  // namespace
