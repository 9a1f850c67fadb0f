// The agreement written out with T, to a file and to the first printer port: exactly the document
// text, every line with its CR LF and the form feeds at the page ends, nothing added.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/deliverables/deliverable_run.h"
#include "tests/deliverables/document_source.h"
#include "tests/support/pc_keys.h"

namespace deliverables_test {
namespace {

namespace keys = test_support::keys;

std::vector<std::uint16_t> write_out_to(const std::string& name) {
  std::vector<std::uint16_t> path = {keys::typed('T')};
  for (std::uint16_t key : keys::typed_text(name)) path.push_back(key);
  path.push_back(keys::enter);
  return path;
}

struct destination {
  std::string label;
  std::string typed;  // the name entered at the prompt
  bool printer;       // the bytes land in the LPT1 file rather than the drive folder
};
void PrintTo(const destination& d, std::ostream* os) { *os << d.label; }

class agreement_written_out : public testing::TestWithParam<destination> {};

TEST_P(agreement_written_out, equals_its_document_bytes_form_feeds_included) {
  document_source source = read_source("agreement");
  std::string expected = code_page_text(source.lines);

  deliverable_run run("AGREEMNT.EXE");
  run.press({keys::page_down, keys::page_down});  // the page in view makes no difference
  int top = run.row_counter();
  run.press(write_out_to(GetParam().typed));
  ASSERT_TRUE(run.waiting()) << run.last().message;
  EXPECT_EQ(run.row_counter(), top) << "the same page comes back";

  std::filesystem::path written =
      GetParam().printer ? run.printer(1) : run.drive() / GetParam().typed;
  ASSERT_TRUE(std::filesystem::exists(written)) << written;
  std::string bytes = file_bytes(written);
  EXPECT_EQ(bytes.size(), expected.size());
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 6);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\f\r\n") << "nothing follows the last line";
}

INSTANTIATE_TEST_SUITE_P(agreement, agreement_written_out,
                         testing::Values(destination{"file", "AGREEMNT.TXT", false},
                                         destination{"printer", "LPT1", true}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace deliverables_test
