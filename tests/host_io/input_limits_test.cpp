// Inputs that never end, are far too large or are not files: every command stops with a message
// naming the input and an exit status, within a small memory ceiling, and never aborts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "tests/host_io/foliant_process.h"
#include "tests/support/scratch_folder.h"

namespace host_io_test {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define FOLIANT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIANT_ADDRESS_SANITIZER 1
#endif
#endif

// Far below what reading /dev/zero to its end, or keeping every diagnostic of 100 MB, would take.
// AddressSanitizer reserves terabytes of address space for its shadow, so under it the ceiling is
// left off and only the messages and statuses are checked.
#ifdef FOLIANT_ADDRESS_SANITIZER
constexpr std::size_t memory_ceiling = 0;
#else
constexpr std::size_t memory_ceiling = 256u * 1024 * 1024;
#endif

class input_limits : public testing::Test {
 protected:
  void SetUp() override { std::ofstream(dir / "doc.txt") << "hello\n"; }

  void write_random(const fs::path& path, std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  test_support::scratch_folder scratch{"inputs"};
  fs::path dir = scratch.path();
};

TEST_F(input_limits, endless_and_oversized_inputs_stop_with_a_message_naming_them) {
  struct row {
    std::vector<std::string> args;
    int status;
    std::string message;  // the start of the first line
  };
  write_random(dir / "random.bin", 3 * 1024 * 1024);
  const std::vector<row> rows = {
      {{"build", "--title", "T", "/dev/zero", "-o", "a.exe"}, 1, "/dev/zero: larger than"},
      {{"build", "--title", "T", "/dev/urandom", "-o", "a.exe"}, 1, "/dev/urandom: larger than"},
      {{"build", "--title", "T", "random.bin", "-o", "a.exe"}, 1, "random.bin: larger than"},
      {{"build", "--title-file", "/dev/urandom", "doc.txt", "-o", "a.exe"},
       1,
       "/dev/urandom: larger than"},
      {{"build", "--title", "T", ".", "-o", "a.exe"}, 1, ".: is a folder"},
      {{"info", "/dev/zero"}, 1, "/dev/zero: larger than"},
      {{"info", "--json", "/dev/urandom"}, 1, "/dev/urandom: larger than"},
      {{"extract", "/dev/urandom"}, 1, "/dev/urandom: larger than"},
      {{"extract", "."}, 1, ".: is a folder"},
      {{"run", "/dev/zero"}, 1, "/dev/zero: larger than"},
      {{"run", "random.bin", "--keys", "Esc"}, 1, "random.bin: larger than"},
      {{"run", "."}, 1, ".: is a folder"},
      {{"html", "random.bin", "-o", "a.html"}, 1, "random.bin: larger than"},
      {{"html", "/dev/zero", "-o", "a.html"}, 1, "/dev/zero: larger than"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args[0] + " " + r.args[r.args.size() > 3 ? 3 : 1]);
    result got = run_foliant(dir, r.args, {.address_space_limit = memory_ceiling});
    EXPECT_EQ(got.signal, 0) << "ended by a signal: " << got.err;
    EXPECT_EQ(got.status, r.status) << got.err;
    EXPECT_EQ(got.err.substr(0, r.message.size()), r.message) << got.err;
    EXPECT_FALSE(fs::exists(dir / "a.exe"));
  }
}

// A program file is read up to the program file limit by every command that reads one: padded past
// what a document can be, it still runs, and the others judge its header, not its size.
TEST_F(input_limits, a_program_file_larger_than_a_document_is_read_by_every_command) {
  ASSERT_EQ(run_foliant(dir, {"build", "--title", "T", "doc.txt", "-o", "p.exe"}).status, 0);
  std::ofstream(dir / "p.exe", std::ios::binary | std::ios::app) << std::string(300 * 1024, '\0');
  ASSERT_GT(fs::file_size(dir / "p.exe"), 256u * 1024) << "past the document limit";
  struct row {
    std::vector<std::string> args;
    int status;
  };
  const row rows[] = {
      {{"run", "p.exe", "--keys", "Esc"}, 0},
      {{"html", "p.exe", "-o", "p.html"}, 1},
      {{"info", "p.exe"}, 1},
      {{"extract", "p.exe", "-o", "x"}, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args[0]);
    result got = run_foliant(dir, r.args);
    EXPECT_EQ(got.status, r.status) << got.err;
    EXPECT_EQ(got.err.find("larger than"), std::string::npos) << got.err;
    if (r.status != 0) EXPECT_NE(got.err.find("sizes disagree"), std::string::npos) << got.err;
  }
}

TEST_F(input_limits, a_document_full_of_errors_reports_the_first_and_counts_the_rest) {
  write_random(dir / "noise.txt", 200 * 1024);
  result got = run_foliant(dir, {"build", "--title", "T", "noise.txt", "-o", "a.exe"},
                           {.address_space_limit = memory_ceiling});
  EXPECT_EQ(got.status, 1) << got.err;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = got.err.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(got.err.substr(start, end - start));
  ASSERT_GT(lines.size(), 20u);
  EXPECT_LE(lines.size(), 42u) << "20 of each kind and a count for each";
  bool counted = false;
  for (const auto& line : lines)
    counted |=
        line.rfind("noise.txt: ... and ", 0) == 0 && line.find(" more errors") != std::string::npos;
  EXPECT_TRUE(counted) << got.err;
}

TEST_F(input_limits, info_json_shows_a_file_name_that_is_not_utf8) {
  const std::string name = "g\xff\xfe.exe";
  ASSERT_EQ(run_foliant(dir, {"build", "--title", "T", "doc.txt", "-o", name}).status, 0);
  result got = run_foliant(dir, {"info", "--json", name}, {.out = dir / "info.json"});
  ASSERT_EQ(got.status, 0) << got.err;
  auto info = nlohmann::json::parse(read_text(dir / "info.json"));
  EXPECT_EQ(info["file"], "g\uFFFD\uFFFD.exe");
}

}  // namespace
}  // namespace host_io_test
