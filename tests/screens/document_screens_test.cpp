// Collecting a document's screens: each one is what the program shows after the keys recorded for
// it, each key of each screen leads to what the program shows after one key more, and a program
// that does not wait for keys is reported.
#include "screens/document_screens.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/pc/key_script.h"
#include "tests/pc/test_program.h"

namespace {

std::vector<std::uint8_t> sample() {
  std::ifstream in(SCREENS_SAMPLE, std::ios::binary);
  EXPECT_TRUE(in) << SCREENS_SAMPLE " is built with the tests";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

screens::text_screen shown_after(const std::vector<std::uint8_t>& file,
                                 const std::vector<std::uint16_t>& keys) {
  pc::machine m;
  m.load(file);
  for (std::uint16_t k : keys) m.push_key(k);
  EXPECT_EQ(m.run().reason, pc::stop_reason::waiting);
  return screens::read_screen(m);
}

TEST(document_screens, every_screen_and_every_step_is_what_the_program_shows) {
  auto file = sample();
  auto collected = screens::collect_screens(file);
  ASSERT_GT(collected.size(), 6u) << "six pages at least";
  EXPECT_TRUE(collected[0].keys.empty());
  EXPECT_EQ(collected[0].screen, shown_after(file, {}));

  std::set<std::vector<std::uint16_t>> reached{{}};
  for (std::size_t i = 0; i < collected.size(); ++i) {
    const auto& s = collected[i];
    EXPECT_EQ(s.screen, shown_after(file, s.keys)) << "screen " << i;
    for (std::size_t k = 0; k < screens::page_keys.size(); ++k) {
      ASSERT_GE(s.next[k], 0);
      ASSERT_LT(std::size_t(s.next[k]), collected.size());
      auto keys = s.keys;
      keys.push_back(pc::parse_key_script(screens::page_keys[k])[0]);
      EXPECT_EQ(collected[s.next[k]].screen, shown_after(file, keys))
          << "screen " << i << " " << screens::page_keys[k];
    }
    reached.insert(s.keys);
  }
  EXPECT_EQ(reached.size(), collected.size()) << "each screen has a way of its own";
}

// The label keys taken from the markers must give exactly what pressing every key of every screen
// in the real viewer gives.
TEST(document_screens, label_jumps_from_markers_agree_with_the_viewer_on_the_deliverables) {
  for (const char* name : {"GUIDE.EXE", "COMPANIO.EXE", "AGREEMNT.EXE"}) {
    std::ifstream in(std::string(DELIVERABLES_BINARY_DIR) + "/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
    auto quick = screens::collect_screens(file);
    auto pressed = screens::collect_screens(file, {.label_jumps_from_markers = false});
    ASSERT_EQ(quick.size(), pressed.size()) << name;
    for (std::size_t i = 0; i < quick.size(); ++i) {
      EXPECT_EQ(quick[i].screen, pressed[i].screen) << name << " screen " << i;
      EXPECT_EQ(quick[i].keys, pressed[i].keys) << name << " screen " << i;
      for (std::size_t k = 0; k < screens::page_keys.size(); ++k)
        EXPECT_EQ(quick[i].next[k], pressed[i].next[k])
            << name << " screen " << i << " " << screens::page_keys[k];
    }
  }
}

TEST(document_screens, a_program_that_ends_instead_of_waiting_is_reported) {
  pc_test::service_program ends;  // ends at once, without reading a key
  EXPECT_THROW(screens::collect_screens(ends.file()), screens::collection_error);
}

}  // namespace
