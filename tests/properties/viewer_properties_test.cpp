// Viewer properties over generated documents and random key sequences, checked at every key wait.
// Seeded and repeatable: each document kind runs a fixed list of seeds unless the environment names
// others. A failure names its seed and the smallest key sequence found that still breaks a
// property.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "document/program_file.h"
#include "document/validation.h"
#include "tests/properties/generated_documents.h"
#include "tests/properties/key_steps.h"
#include "tests/properties/viewer_run.h"

namespace properties {
namespace {

struct property_case {
  document_kind kind;
  int steps;  // key steps per run; fewer where each redraw or search walks a large text
  int seeds;
};

// FOLIANT_PROPERTY_SEED=N runs seed N alone; FOLIANT_PROPERTY_SEEDS=A-B a longer sweep.
std::vector<std::uint64_t> seeds_for(const property_case& c) {
  if (const char* given = std::getenv("FOLIANT_PROPERTY_SEED"))
    return {std::strtoull(given, nullptr, 0)};
  std::uint64_t first = 1, last = std::uint64_t(c.seeds);
  if (const char* range = std::getenv("FOLIANT_PROPERTY_SEEDS")) {
    char* dash = nullptr;
    first = std::strtoull(range, &dash, 0);
    last = *dash == '-' ? std::strtoull(dash + 1, nullptr, 0) : first;
  }
  std::vector<std::uint64_t> seeds;
  for (std::uint64_t seed = first; seed <= last; ++seed) seeds.push_back(seed);
  return seeds;
}

void PrintTo(const property_case& c, std::ostream* out) { *out << kind_name(c.kind); }

class viewer_properties : public ::testing::TestWithParam<property_case> {};

TEST_P(viewer_properties, hold_at_every_key_wait) {
  const property_case& c = GetParam();
  run_figures figures;
  int steps_run = 0;
  for (std::uint64_t seed : seeds_for(c)) {
    std::mt19937_64 random(seed * 1000 + std::uint64_t(c.kind));
    generated_document doc = generate_document(c.kind, random);
    auto problems = document::validate_document(
        {reinterpret_cast<const std::uint8_t*>(doc.text.data()), doc.text.size()});
    ASSERT_FALSE(document::has_errors(problems))
        << kind_name(c.kind) << " seed " << seed
        << ": the generator broke a rule: " << problems.front().line << ":"
        << problems.front().column << ": " << problems.front().message;

    std::vector<key_step> steps;
    // Each kind opens with what it is for: the marker far into its line, a top line past 9998
    // and a column offset past 998, where the Row and Col fields run out of digits.
    if (c.kind == document_kind::marker_past_32k) steps.push_back(label_step('7'));
    if (c.kind == document_kind::empty_lines) steps.push_back(command_step(0x4F00));  // End
    if (c.kind == document_kind::long_lines)
      for (int i = 0; i < 52; ++i) steps.push_back(command_step(0x4D00));  // Right
    for (int i = 0; i < c.steps; ++i) steps.push_back(random_step(random, doc));
    if (seed % 2) steps.push_back(quit_step());
    steps_run += int(steps.size());

    if (auto broken = run_steps(doc, steps, &figures)) {
      std::vector<key_step> smallest = shrink(doc, steps);
      auto again = run_steps(doc, smallest);
      ADD_FAILURE() << kind_name(c.kind) << " seed " << seed << " (" << doc.bodies.size()
                    << " lines, " << doc.text.size() << " bytes): "
                    << (broken->step == at_start_up
                            ? std::string("at start-up")
                            : "after step " + std::to_string(broken->step + 1))
                    << ": " << broken->what << "\n  smallest key sequence (" << smallest.size()
                    << (smallest.size() == 1 ? " step): " : " steps): ") << describe(smallest)
                    << "\n  which gives: " << (again ? again->what : "no failure (flaky)");
    }
  }
  std::printf(
      "%s: %zu documents, %d key steps, at most %llu instructions per step, stack down to 0x%04X\n",
      kind_name(c.kind), seeds_for(c).size(), steps_run,
      static_cast<unsigned long long>(figures.most_instructions_per_step),
      figures.deepest_stack_write);
}

const property_case cases[] = {
    {document_kind::dense_markup, 150, 20},    {document_kind::long_lines, 150, 15},
    {document_kind::short_lines, 120, 6},      {document_kind::empty_lines, 80, 4},
    {document_kind::around_one_page, 150, 40}, {document_kind::largest, 60, 5},
    {document_kind::one_line, 120, 15},        {document_kind::no_line, 120, 4},
    {document_kind::mixed, 150, 20},           {document_kind::marker_past_32k, 20, 2},
};

INSTANTIATE_TEST_SUITE_P(documents, viewer_properties, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<property_case>& info) {
                           return std::string(kind_name(info.param.kind));
                         });

// The three deliverables' own documents under random keys: their menus, markers and colours.
class deliverable_properties : public ::testing::TestWithParam<const char*> {};

generated_document read_deliverable(const std::string& name) {
  std::ifstream in(std::string(DELIVERABLES_DIR) + "/" + name, std::ios::binary);
  std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  document::program_contents contents = document::read_program_file(file);
  generated_document doc;
  doc.title.assign(contents.title.begin(), contents.title.end());
  doc.text.assign(contents.text.begin(), contents.text.end());
  for (std::size_t start = 0, end; (end = doc.text.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    doc.bodies.push_back(doc.text.substr(start, end - start));
  return doc;
}

TEST_P(deliverable_properties, hold_at_every_key_wait) {
  generated_document doc = read_deliverable(GetParam());
  ASSERT_FALSE(doc.bodies.empty()) << GetParam();
  run_figures figures;
  int steps_run = 0;
  property_case c{document_kind::mixed, 150, 8};
  for (std::uint64_t seed : seeds_for(c)) {
    std::mt19937_64 random(seed);
    std::vector<key_step> steps;
    for (int i = 0; i < c.steps; ++i) steps.push_back(random_step(random, doc));
    if (seed % 2) steps.push_back(quit_step());
    steps_run += int(steps.size());
    if (auto broken = run_steps(doc, steps, &figures)) {
      std::vector<key_step> smallest = shrink(doc, steps);
      ADD_FAILURE() << GetParam() << " seed " << seed << ": "
                    << (broken->step == at_start_up
                            ? std::string("at start-up")
                            : "after step " + std::to_string(broken->step + 1))
                    << ": " << broken->what << "\n  smallest key sequence (" << smallest.size()
                    << (smallest.size() == 1 ? " step): " : " steps): ") << describe(smallest);
    }
  }
  std::printf(
      "%s: %zu key sequences, %d key steps, at most %llu instructions per step, stack down to "
      "0x%04X\n",
      GetParam(), seeds_for(c).size(), steps_run,
      static_cast<unsigned long long>(figures.most_instructions_per_step),
      figures.deepest_stack_write);
}

INSTANTIATE_TEST_SUITE_P(deliverables, deliverable_properties,
                         ::testing::Values("GUIDE.EXE", "COMPANIO.EXE", "AGREEMNT.EXE"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace properties
