// Collecting a document's screens: each one is what the program shows after the keys recorded for
// it, each key of each screen leads to what the program shows after one key more, and a program
// that does not wait for keys is reported.
#include "screens/document_screens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <tuple>

#include "platform/pc/key_script.h"
#include "screens/attribute_variants.h"
#include "tests/pc/test_program.h"
#include "viewer/viewer_layout.h"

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
  auto collected = screens::collect_screens(file, {.search_screens = false}).screens;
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
      keys.push_back(pc::parse_key_script(screens::page_keys[k].name)[0]);
      EXPECT_EQ(collected[s.next[k]].screen, shown_after(file, keys))
          << "screen " << i << " " << screens::page_keys[k].name;
    }
    reached.insert(s.keys);
  }
  EXPECT_EQ(reached.size(), collected.size()) << "each screen has a way of its own";
}

std::vector<std::uint8_t> deliverable(const std::string& name) {
  std::ifstream in(std::string(DELIVERABLES_BINARY_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The redraws taken as made must give exactly what pressing every key of every screen in the real
// viewer gives: the page keys of the three deliverables, and on the sample also the searches.
TEST(document_screens, known_redraws_agree_with_the_viewer) {
  struct collection {
    const char* name;
    std::vector<std::uint8_t> file;
    bool search_screens;
  };
  const collection collections[] = {
      {"GUIDE.EXE", deliverable("GUIDE.EXE"), false},
      {"COMPANIO.EXE", deliverable("COMPANIO.EXE"), false},
      {"AGREEMNT.EXE", deliverable("AGREEMNT.EXE"), false},
      {"the sample", sample(), true},
  };
  for (const collection& c : collections) {
    auto quick = screens::collect_screens(c.file, {.search_screens = c.search_screens});
    auto pressed = screens::collect_screens(
        c.file, {.known_redraws = false, .search_screens = c.search_screens});
    ASSERT_EQ(quick.screens.size(), pressed.screens.size()) << c.name;
    EXPECT_EQ(quick.found, pressed.found) << c.name;
    for (std::size_t i = 0; i < quick.screens.size(); ++i) {
      const auto &q = quick.screens[i], &p = pressed.screens[i];
      EXPECT_EQ(q.screen, p.screen) << c.name << " screen " << i;
      EXPECT_EQ(q.keys, p.keys) << c.name << " screen " << i;
      EXPECT_EQ(q.next, p.next) << c.name << " screen " << i;
      if (c.search_screens) EXPECT_EQ(q.found_nothing, p.found_nothing) << c.name << " " << i;
    }
  }
}

// The screens F finds, made from one probe of their line in an attribute nothing else shows, must
// be exactly those the viewer paints for every line and every start attribute of the three
// deliverables and the sample, and lead on alike.
TEST(document_screens, attribute_variants_agree_with_the_viewer) {
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
      {"GUIDE.EXE", deliverable("GUIDE.EXE")},
      {"COMPANIO.EXE", deliverable("COMPANIO.EXE")},
      {"AGREEMNT.EXE", deliverable("AGREEMNT.EXE")},
      {"the sample", sample()},
  };
  for (const auto& [name, file] : files) {
    auto made = screens::collect_screens(file);
    auto painted = screens::collect_screens(file, {.attribute_variants = false});
    ASSERT_EQ(made.screens.size(), painted.screens.size()) << name;
    EXPECT_FALSE(made.found.empty()) << name;
    EXPECT_EQ(made.found, painted.found) << name;
    for (std::size_t i = 0; i < made.screens.size(); ++i) {
      const auto &m = made.screens[i], &p = painted.screens[i];
      EXPECT_EQ(m.screen, p.screen) << name << " screen " << i;
      EXPECT_EQ(std::tie(m.top_line, m.column_offset, m.attribute, m.by_search, m.keys),
                std::tie(p.top_line, p.column_offset, p.attribute, p.by_search, p.keys))
          << name << " screen " << i;
      EXPECT_EQ(m.next, p.next) << name << " screen " << i;
      EXPECT_EQ(m.found_nothing, p.found_nothing) << name << " screen " << i;
    }
  }
}

// The probe's attribute is one that no colour code of the text can set, in either case of its hex
// digits and whatever markup it stands in, nor the frame rows show.
TEST(document_screens, the_probe_attribute_is_shown_by_nothing_else) {
  struct row {
    const char* text;
    std::uint8_t frame;  // the title and status rows' attribute
    std::optional<std::uint8_t> unused;
  };
  const row rows[] = {
      {"plain text\r\n", 0x0F, 0x00},
      {"~00a~01b~02~03~04\r\n~05~06~07~08~09~0a~0Bc\r\n", 0x0F, 0x0C},
      {"~00~01\r\n", 0x02, 0x03},
      {"~#1~00 ~~01 ~0\r\n", 0x0F, 0x02},  // "~01" after an escaped tilde counts all the same
      {"~00~01~02~03~04~05~06~07~08~09~0A~0B~0C~0D~0E\r\n", 0x0F, 0x10},
  };
  for (const row& r : rows) {
    std::string text = r.text;
    screens::text_screen frame;
    frame.attributes.fill(r.frame);
    EXPECT_EQ(screens::unused_attribute(
                  {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, frame),
              r.unused)
        << r.text;
  }
  std::string every;
  for (int a = 0; a < 256; ++a) {
    char code[4];
    std::snprintf(code, sizeof code, "~%02X", a);
    every += code;
  }
  EXPECT_EQ(screens::unused_attribute(
                {reinterpret_cast<const std::uint8_t*>(every.data()), every.size()}, {}),
            std::nullopt);
}

// F in the program, from screens of the sample, shows the screen collected for the line it finds
// from that screen's attribute, or, finding nothing, the screen collected for that.
TEST(document_screens, searches_show_what_f_shows) {
  auto file = sample();
  auto collected = screens::collect_screens(file);
  const char* entries[] = {"second part", "PART", "zzqq", "x", "gypsy", "F1", "the"};
  for (std::size_t i = 0; i < collected.screens.size(); i += 3) {
    const auto& s = collected.screens[i];
    if (s.by_search) break;
    for (const char* entry : entries) {
      auto keys = s.keys;
      for (std::uint16_t k : pc::parse_key_script(std::string("F \"") + entry + "\" Enter"))
        keys.push_back(k);
      pc::machine m;
      m.load(file);
      for (std::uint16_t k : keys) m.push_key(k);
      ASSERT_EQ(m.run().reason, pc::stop_reason::waiting);
      auto memory = m.memory();
      std::uint32_t base = std::uint32_t(m.psp_segment()) << 4;
      auto word = [&](std::uint16_t at) { return memory[base + at] | memory[base + at + 1] << 8; };
      int top = word(viewer_layout::top_line), column = word(viewer_layout::column_offset);
      // Where F leaves the view tells which line it found, if any.
      int want = top == s.top_line && column == s.column_offset
                     ? s.found_nothing
                     : collected.found.at(s.attribute).at(std::size_t(top));
      EXPECT_EQ(screens::read_screen(m), collected.screens[std::size_t(want)].screen)
          << "screen " << i << ", F " << entry;
    }
  }
}

TEST(document_screens, a_program_that_ends_instead_of_waiting_is_reported) {
  pc_test::service_program ends;  // ends at once, without reading a key
  EXPECT_THROW(screens::collect_screens(ends.file()), screens::collection_error);
}

}  // namespace
