// A drive folder of its own for each test, beside a sentinel folder that no DOS name may touch.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/scratch_folder.h"

namespace dos_files_test {

namespace fs = std::filesystem;

class drive_fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Everything below a folder, as text: each entry's path, kind, mode bits and content or link
  // target. Two equal snapshots mean nothing was added, removed or changed.
  static std::string snapshot(const fs::path& folder);
  static std::string read_host(const fs::path& file);
  static void write_host(const fs::path& file, const std::string& content);

  std::unique_ptr<test_support::scratch_folder> scratch;
  fs::path base;      // holds drive/, sentinel/ and printed/ and nothing else
  fs::path drive;     // the DOS drive
  fs::path sentinel;  // outside the drive: must stay as it is
  fs::path printed;   // outside the drive: where the printer ports write in these tests
};

}  // namespace dos_files_test
