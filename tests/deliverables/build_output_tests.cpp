// The three deliverables built again from their sources as the build builds them: foliant prints
// nothing at all. A warning there is text the reader sees other than as it was written (a
// character in its near form, a line past the width, a tag dropped), which the build itself lets
// pass; and the same sources give the same program file, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/deliverables/deliverable_run.h"
#include "tests/support/foliant_process.h"
#include "tests/support/scratch_folder.h"

namespace deliverables_test {
namespace {

namespace fs = std::filesystem;

struct deliverable {
  std::string name;
  std::string document;
  std::string program;
};

void PrintTo(const deliverable& d, std::ostream* out) { *out << d.program; }

class build_output : public testing::TestWithParam<deliverable> {};

TEST_P(build_output, builds_from_its_source_without_a_word_and_as_the_build_made_it) {
  fs::path source = fs::path(DELIVERABLES_SOURCE_DIR) / GetParam().name;
  test_support::scratch_folder folder("deliverable-build");
  auto r =
      test_support::run_foliant({"build", "--title-file", (source / "title.txt").string(),
                                 (source / GetParam().document).string(), "-o", GetParam().program},
                                folder.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(file_bytes(folder / GetParam().program) ==
              file_bytes(fs::path(DELIVERABLES_BINARY_DIR) / GetParam().program))
      << GetParam().program << " differs from the one the build made";
}

INSTANTIATE_TEST_SUITE_P(deliverables, build_output,
                         testing::Values(deliverable{"guide", "document.md", "GUIDE.EXE"},
                                         deliverable{"companion", "document.md", "COMPANIO.EXE"},
                                         deliverable{"agreement", "document.txt", "AGREEMNT.EXE"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace deliverables_test
