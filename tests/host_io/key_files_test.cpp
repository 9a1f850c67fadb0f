// Key scripts read from a file or standard input: long scripts run whole, and a bad key is named
// at its line and column.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/host_io/foliant_process.h"
#include "tests/support/scratch_folder.h"

namespace host_io_test {
namespace {

namespace fs = std::filesystem;

class key_files : public testing::Test {
 protected:
  test_support::scratch_folder scratch{"keys"};
  fs::path dir = scratch.path();
};

// 100,000 keys over many lines; x means nothing to the guide, so every key is one key wait.
TEST_F(key_files, a_script_of_100000_keys_runs_to_its_end_from_a_file_or_standard_input) {
  {
    std::ofstream script(dir / "keys.txt");
    for (int i = 0; i < 99'999; ++i) script << (i % 20 == 19 ? "x\n" : "x ");
    script << "Esc\n";
  }
  for (bool from_standard_input : {false, true}) {
    SCOPED_TRACE(from_standard_input ? "standard input" : "file");
    run_options options{.out = dir / "dump.json"};
    if (from_standard_input) options.in = dir / "keys.txt";
    result got = run_foliant(
        dir, {"run", GUIDE_PATH, "--keys-file", from_standard_input ? "-" : "keys.txt"}, options);
    ASSERT_EQ(got.status, 0) << got.err;
    auto dump = nlohmann::json::parse(read_text(dir / "dump.json"));
    EXPECT_EQ(dump["state"], "ended");
    EXPECT_EQ(dump["stats"]["calls"]["int16.00"], 100'000);
  }
}

TEST_F(key_files, a_bad_key_is_named_at_its_line_and_column) {
  std::ofstream(dir / "keys.txt") << "Down PgDn\n  F1 Bogus Esc\n";
  result got = run_foliant(dir, {"run", GUIDE_PATH, "--keys-file", "keys.txt"});
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.err.substr(0, got.err.find('\n') + 1), "keys.txt:2:6: unknown key: Bogus\n");
  EXPECT_NE(got.err.find("\nusage: foliant run "), std::string::npos) << got.err;
  got = run_foliant(dir, {"run", GUIDE_PATH, "--keys-file", "missing.txt"});
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.err.find("missing.txt: cannot open the file"), std::string::npos) << got.err;
}

}  // namespace
}  // namespace host_io_test
