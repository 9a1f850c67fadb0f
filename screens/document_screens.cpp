// Collecting a document's screens: a breadth-first walk over the viewer's states. Every screen is
// what the real program shows after real keys. The machine is saved at each new screen, and a key
// is tried on a screen by restoring that screen's machine and pressing it.
//
// A label key (F1 to F10) ends in a full redraw of the place the label walk finds, and a full
// redraw shows what the view's place and current attribute give, whatever screen it came from. So
// once a label key has been pressed for real from one place and attribute, the same key or any
// other that leads to that place with that attribute reaches the same screen, and is not run again.
#include "screens/document_screens.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include "document/program_file.h"
#include "platform/pc/key_script.h"
#include "platform/pc/machine.h"
#include "screens/label_jumps.h"
#include "viewer/viewer_layout.h"

namespace screens {
namespace {

using screen_key =
    std::tuple<std::uint16_t, std::uint16_t, std::uint8_t, std::array<std::uint8_t, rows * columns>,
               std::array<std::uint8_t, rows * columns>>;

// A view's place and current attribute: what a full redraw paints from.
using redraw_from = std::tuple<int, int, std::uint8_t>;

constexpr std::size_t first_label_key = 4;  // F1; F1 to F9 give labels '1' to '9', F10 gives '0'

std::uint8_t label_of_key(std::size_t key) {
  return key == page_keys.size() - 1 ? '0' : std::uint8_t('1' + (key - first_label_key));
}

struct stopped {
  screen_key key;
  text_screen screen;
  std::optional<pc::snapshot> saved;  // for a screen not known before
};

// Runs m through the keys, from where it waits, to its next key wait.
stopped run_to_key_wait(pc::machine& m, const std::vector<std::uint16_t>& keys) {
  for (std::uint16_t k : keys) m.push_key(k);
  pc::run_result result = m.run();
  if (result.reason != pc::stop_reason::waiting || m.keys_waiting() != 0)
    throw collection_error(result.reason == pc::stop_reason::ended
                               ? "the program ended before it read all of its keys"
                               : "the program stopped: " + result.message);
  auto memory = m.memory();
  std::uint32_t base = std::uint32_t(m.psp_segment()) << 4;
  auto word = [&](std::uint16_t at) {
    return std::uint16_t(memory[base + at] | memory[base + at + 1] << 8);
  };
  stopped s;
  s.screen = read_screen(m);
  s.key = {word(viewer_layout::top_line), word(viewer_layout::column_offset),
           memory[base + viewer_layout::current_attribute], s.screen.characters,
           s.screen.attributes};
  return s;
}

// What one key on one screen gave: a screen known before the level began, or a run's result.
struct key_result {
  int known = -1;
  std::optional<stopped> run;
  std::optional<redraw_from> label_redraw;  // for a label key run for real: what it redrew from
};

struct walk {
  std::array<std::uint16_t, page_keys.size()> key_words{};
  std::unique_ptr<label_jumps> labels;
  std::vector<document_screen> screens;
  std::vector<screen_key> screen_keys;
  std::vector<pc::snapshot> saved;
  std::map<screen_key, int> known;
  std::map<redraw_from, int> label_redraws;

  int add(stopped s, std::vector<std::uint16_t> keys) {
    auto [it, fresh] = known.emplace(s.key, int(screens.size()));
    if (fresh) {
      screens.push_back({s.screen, {}, std::move(keys)});
      screen_keys.push_back(std::move(s.key));
      saved.push_back(std::move(*s.saved));
    }
    return it->second;
  }

  key_result press(pc::machine& m, int screen, std::size_t key) const {
    key_result r;
    if (labels && key >= first_label_key) {
      const screen_key& from = screen_keys[std::size_t(screen)];
      view_place to = labels->jump({std::get<0>(from), std::get<1>(from)}, label_of_key(key));
      redraw_from redraw{to.top_line, to.column_offset, std::get<2>(from)};
      if (auto it = label_redraws.find(redraw); it != label_redraws.end()) {
        r.known = it->second;
        return r;
      }
      r.label_redraw = redraw;
    }
    m.restore(saved[std::size_t(screen)]);
    stopped s = run_to_key_wait(m, {key_words[key]});
    if (auto it = known.find(s.key); it != known.end())
      r.known = it->second;
    else
      s.saved = m.save();
    r.run = std::move(s);
    return r;
  }
};

// The label walk of the document in the program file; none for a file that is not one of ours.
std::unique_ptr<label_jumps> label_walk(std::span<const std::uint8_t> program_file) {
  try {
    document::program_fields fields = document::inspect_program_file(program_file);
    return std::make_unique<label_jumps>(fields.text, fields.line_table);
  } catch (const document::not_our_program&) {
    return nullptr;
  }
}

}  // namespace

std::vector<document_screen> collect_screens(std::span<const std::uint8_t> program_file,
                                             const collect_options& options) {
  walk w;
  for (std::size_t i = 0; i < page_keys.size(); ++i)
    w.key_words[i] = pc::parse_key_script(page_keys[i]).at(0);
  if (options.label_jumps_from_markers) w.labels = label_walk(program_file);
  {
    pc::machine first;
    first.load(program_file);
    stopped s = run_to_key_wait(first, {});
    s.saved = first.save();
    w.add(std::move(s), {});
  }

  // Level by level: the screens of one level are tried on the processor's cores, each thread
  // taking every key of one screen at a time; the results are then taken in the order a
  // one-by-one walk would take them, so the numbering of the screens does not depend on the
  // threads. Nothing the threads read changes while they run.
  unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::size_t explored = 0;
  while (explored < w.screens.size()) {
    std::size_t level = explored, level_end = w.screens.size();
    std::size_t count = level_end - level;
    std::vector<std::array<key_result, page_keys.size()>> results(count);
    std::vector<std::string> failures(count);
    std::atomic<std::size_t> next_screen{0};
    auto work = [&] {
      pc::machine m;
      m.load(program_file);
      for (std::size_t i; (i = next_screen++) < count;) {
        try {
          for (std::size_t k = 0; k < page_keys.size(); ++k)
            results[i][k] = w.press(m, int(level + i), k);
        } catch (const std::exception& e) {
          failures[i] = e.what();
        }
      }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < std::min<std::size_t>(workers, count); ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < count; ++i) {
      if (!failures[i].empty()) throw collection_error(failures[i]);
      for (std::size_t k = 0; k < page_keys.size(); ++k) {
        key_result& r = results[i][k];
        int next = r.known;
        if (next < 0) {
          std::vector<std::uint16_t> keys = w.screens[level + i].keys;
          keys.push_back(w.key_words[k]);
          next = w.add(std::move(*r.run), std::move(keys));
        }
        if (r.label_redraw) w.label_redraws.emplace(*r.label_redraw, next);
        w.screens[level + i].next[k] = next;
      }
    }
    explored = level_end;
  }
  return std::move(w.screens);
}

}  // namespace screens
