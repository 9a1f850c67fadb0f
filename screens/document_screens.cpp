// Collecting a document's screens: a breadth-first walk over the viewer's states, each step a fresh
// run of the real program with the keys that lead there.
#include "screens/document_screens.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include "platform/pc/key_script.h"
#include "platform/pc/machine.h"
#include "viewer/viewer_layout.h"

namespace screens {
namespace {

using screen_key =
    std::tuple<std::uint16_t, std::uint16_t, std::uint8_t, std::array<std::uint8_t, rows * columns>,
               std::array<std::uint8_t, rows * columns>>;

struct stopped {
  screen_key key;
  text_screen screen;
};

// Loads the program anew into m (a machine whose key queue is empty) and runs it through the keys.
stopped run_to_key_wait(pc::machine& m, std::span<const std::uint8_t> program_file,
                        const std::vector<std::uint16_t>& keys) {
  m.load(program_file);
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

}  // namespace

std::vector<document_screen> collect_screens(std::span<const std::uint8_t> program_file) {
  std::array<std::uint16_t, page_keys.size()> key_words;
  for (std::size_t i = 0; i < page_keys.size(); ++i)
    key_words[i] = pc::parse_key_script(page_keys[i]).at(0);

  std::vector<document_screen> screens;
  std::map<screen_key, int> known;
  auto add = [&](stopped s, std::vector<std::uint16_t> keys) {
    auto [it, fresh] = known.emplace(std::move(s.key), int(screens.size()));
    if (fresh) screens.push_back({s.screen, {}, std::move(keys)});
    return it->second;
  };
  {
    pc::machine first;
    add(run_to_key_wait(first, program_file, {}), {});
  }

  // Level by level: the runs of one level are independent, so they share the processor's cores;
  // their results are then taken in the order a one-by-one walk would take them, so the numbering
  // of the screens does not depend on the threads.
  unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t level = 0; level < screens.size();) {
    std::size_t level_end = screens.size();
    std::size_t tasks = (level_end - level) * page_keys.size();
    std::vector<std::optional<stopped>> results(tasks);
    std::vector<std::string> failures(tasks);
    std::atomic<std::size_t> next_task{0};
    auto work = [&] {
      // One machine a thread, loaded anew for every run: starting a CPU costs more than a run.
      auto m = std::make_unique<pc::machine>();
      for (std::size_t t; (t = next_task++) < tasks;) {
        std::vector<std::uint16_t> keys = screens[level + t / page_keys.size()].keys;
        keys.push_back(key_words[t % page_keys.size()]);
        try {
          results[t] = run_to_key_wait(*m, program_file, keys);
        } catch (const std::exception& e) {
          failures[t] = e.what();
          m = std::make_unique<pc::machine>();  // its queue may still hold keys
        }
      }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < std::min<std::size_t>(workers, tasks); ++i) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    for (std::size_t t = 0; t < tasks; ++t) {
      if (!results[t]) throw collection_error(failures[t]);
      std::size_t at = level + t / page_keys.size(), k = t % page_keys.size();
      std::vector<std::uint16_t> keys = screens[at].keys;
      keys.push_back(key_words[k]);
      int next = add(std::move(*results[t]), std::move(keys));
      screens[at].next[k] = next;
    }
    level = level_end;
  }
  return screens;
}

}  // namespace screens
