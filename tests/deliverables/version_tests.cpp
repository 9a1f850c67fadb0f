// One version for the product: the banner that every program file carries, foliant --version, and
// every version the three documents state agree.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/deliverables/deliverable_run.h"
#include "tests/deliverables/document_source.h"
#include "tests/support/foliant_process.h"
#include "tests/support/scratch_folder.h"

namespace deliverables_test {
namespace {

constexpr std::size_t banner_in_file = 64 + 5;  // the MZ header, the entry call and int 20h

std::string banner_version() {
  std::string file = file_bytes(std::filesystem::path(DELIVERABLES_BINARY_DIR) / "GUIDE.EXE");
  std::string first_line =
      file.substr(banner_in_file, file.find('\r', banner_in_file) - banner_in_file);
  std::smatch m;
  static const std::regex vers(R"(Vers ([0-9]+\.[0-9]+)$)");
  return std::regex_search(first_line, m, vers) ? m[1].str() : "none in \"" + first_line + "\"";
}

TEST(version, foliant_prints_the_version_of_the_banner) {
  std::string version = banner_version();
  test_support::scratch_folder folder("version");
  auto r = test_support::run_foliant({"--version"}, folder.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "foliant " + version);
}

TEST(version, every_document_states_the_version_of_the_banner) {
  std::string version = banner_version();
  // "Version 2.2", "version 2.2", "FOLIANT 2.2"; "version 1.x" names no version of this product.
  static const std::regex stated(R"((?:[Vv]ersion|FOLIANT) ([0-9]+\.[0-9]+))");
  int found = 0;
  for (const char* name : {"guide", "companion", "agreement"}) {
    document_source source = read_source(name);
    for (std::size_t n = 0; n < source.lines.size(); ++n) {
      std::string shown = shown_text(source.lines[n]);
      for (auto it = std::sregex_iterator(shown.begin(), shown.end(), stated);
           it != std::sregex_iterator(); ++it, ++found)
        EXPECT_EQ((*it)[1].str(), version) << name << " line " << n << ": " << shown;
    }
  }
  EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace deliverables_test
