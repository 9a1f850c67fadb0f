// The deliverables on processors older than a 386: one line on the console and exit code 1, before
// any of the viewer's own code runs, so nothing else reaches the screen and no BIOS service is
// called. On a 386 the same file starts as it always does.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "tests/deliverables/deliverable_run.h"

namespace pc {
// Test names and failures show the model by name, not as bytes.
void PrintTo(cpu_model model, std::ostream* os) {
  *os << (model == cpu_model::i8086 ? "8086" : model == cpu_model::i286 ? "286" : "386");
}
}  // namespace pc

namespace deliverables_test {
namespace {

const std::string refusal = "This document needs an 80386 or later processor.";

using case_t = std::tuple<std::string, pc::cpu_model>;

class processor_check : public testing::TestWithParam<case_t> {};

TEST_P(processor_check, an_older_processor_gets_one_line_and_exit_code_1) {
  auto [program, cpu] = GetParam();
  deliverable_run run(program, cpu);
  ASSERT_EQ(run.last().reason, pc::stop_reason::ended) << run.last().message;
  EXPECT_EQ(run.last().exit_code, 1);
  EXPECT_EQ(run.row(0), refusal);
  // The cursor went on to row 1 after the CR LF; every other cell is as the PC started it.
  auto screen = run.screen();
  for (std::size_t cell = refusal.size(); cell < screen.size() / 2; ++cell) {
    ASSERT_EQ(screen[2 * cell], ' ') << "cell " << cell;
    ASSERT_EQ(screen[2 * cell + 1], 0x07) << "cell " << cell;
  }
  std::map<std::string, std::uint64_t> only_the_message = {{"int21.09", 1}, {"int21.4c", 1}};
  EXPECT_EQ(run.stats().calls, only_the_message);
}

INSTANTIATE_TEST_SUITE_P(
    deliverables, processor_check,
    testing::Combine(testing::Values("GUIDE.EXE", "COMPANIO.EXE", "AGREEMNT.EXE"),
                     testing::Values(pc::cpu_model::i8086, pc::cpu_model::i286)),
    [](const auto& info) {
      std::string name = std::get<0>(info.param);
      name = name.substr(0, name.find('.'));
      return name + (std::get<1>(info.param) == pc::cpu_model::i8086 ? "_on_8086" : "_on_286");
    });

class processor_check_on_386 : public testing::TestWithParam<std::string> {};

TEST_P(processor_check_on_386, the_viewer_starts_and_waits_for_a_key) {
  deliverable_run run(GetParam(), pc::cpu_model::i386);
  ASSERT_TRUE(run.waiting()) << run.last().message;
  EXPECT_NE(run.row(0), refusal);
  EXPECT_FALSE(run.stats().calls.contains("int21.09"));
  EXPECT_EQ(run.stats().calls.at("int16.00"), 1u);
}

INSTANTIATE_TEST_SUITE_P(deliverables, processor_check_on_386,
                         testing::Values("GUIDE.EXE", "COMPANIO.EXE", "AGREEMNT.EXE"),
                         [](const auto& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
}  // namespace deliverables_test
