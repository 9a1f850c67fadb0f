// Collecting a document's screens: a breadth-first walk over the viewer's states. Every screen is
// what the real program shows after real keys; to try a key on a screen, a machine is brought to
// that screen either along screens already known (the program's own state then is that screen, as
// the screen is known by that state) or, when no such way is known, by loading it anew and typing
// the keys that first led there.
#include "screens/document_screens.h"

#include <algorithm>
#include <atomic>
#include <deque>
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

struct walk {
  std::span<const std::uint8_t> program_file;
  std::array<std::uint16_t, page_keys.size()> key_words{};
  std::vector<document_screen> screens;
  std::vector<screen_key> screen_keys;
  std::map<screen_key, int> known;
  std::size_t explored = 0;  // screens[0, explored) have every key's screen in next

  int add(stopped s, std::vector<std::uint16_t> keys) {
    auto [it, fresh] = known.emplace(s.key, int(screens.size()));
    if (fresh) {
      screens.push_back({s.screen, {}, std::move(keys)});
      screen_keys.push_back(std::move(s.key));
    }
    return it->second;
  }

  // The keys from screen `from` to screen `to` through explored screens, fewest first; none when
  // there is no such way.
  std::optional<std::vector<std::uint16_t>> way(int from, int to) const {
    if (from < 0) return std::nullopt;
    if (from == to) return std::vector<std::uint16_t>{};
    std::vector<std::pair<int, int>> came_from(screens.size(), {-1, -1});  // screen, key
    std::deque<int> queue{from};
    came_from[from] = {from, -1};
    while (!queue.empty()) {
      int at = queue.front();
      queue.pop_front();
      if (std::size_t(at) >= explored) continue;
      for (std::size_t k = 0; k < page_keys.size(); ++k) {
        int next = screens[at].next[k];
        if (came_from[next].first >= 0) continue;
        came_from[next] = {at, int(k)};
        if (next == to) {
          std::vector<std::uint16_t> keys;
          for (int s = to; s != from; s = came_from[s].first)
            keys.push_back(key_words[came_from[s].second]);
          std::reverse(keys.begin(), keys.end());
          return keys;
        }
        queue.push_back(next);
      }
    }
    return std::nullopt;
  }
};

// One thread's machine and the known screen it shows, if any.
struct walker {
  const walk& w;
  std::unique_ptr<pc::machine> m = std::make_unique<pc::machine>();
  int at = -1;
  bool loaded = false;

  void go_to(int screen) {
    if (loaded && (at < 0 || std::size_t(at) >= w.explored)) {
      // An unexplored screen: one PgUp or Home usually leads back to screens already explored.
      for (std::size_t key : {std::size_t(1), std::size_t(2)}) {
        stopped s = run_to_key_wait(*m, {w.key_words[key]});
        auto it = w.known.find(s.key);
        at = it == w.known.end() ? -1 : it->second;
        if (at == screen || (at >= 0 && std::size_t(at) < w.explored)) break;
      }
    }
    if (auto keys = w.way(at, screen)) {
      stopped s = run_to_key_wait(*m, *keys);
      if (s.key == w.screen_keys[screen]) {
        at = screen;
        return;
      }
    }
    m = std::make_unique<pc::machine>();  // its queue may still hold keys
    m->load(w.program_file);
    loaded = true;
    run_to_key_wait(*m, w.screens[screen].keys);
    at = screen;
  }

  stopped press(std::size_t key) {
    stopped s = run_to_key_wait(*m, {w.key_words[key]});
    auto it = w.known.find(s.key);
    at = it == w.known.end() ? -1 : it->second;
    return s;
  }
};

}  // namespace

std::vector<document_screen> collect_screens(std::span<const std::uint8_t> program_file) {
  walk w;
  w.program_file = program_file;
  for (std::size_t i = 0; i < page_keys.size(); ++i)
    w.key_words[i] = pc::parse_key_script(page_keys[i]).at(0);
  {
    pc::machine first;
    first.load(program_file);
    w.add(run_to_key_wait(first, {}), {});
  }

  // Level by level: the screens of one level are tried on the processor's cores, each thread
  // taking every key of one screen at a time; the results are then taken in the order a
  // one-by-one walk would take them, so the numbering of the screens does not depend on the
  // threads. Nothing the threads read changes while they run.
  unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  while (w.explored < w.screens.size()) {
    std::size_t level = w.explored, level_end = w.screens.size();
    std::size_t count = level_end - level;
    std::vector<std::array<std::optional<stopped>, page_keys.size()>> results(count);
    std::vector<std::string> failures(count);
    std::atomic<std::size_t> next_screen{0};
    auto work = [&] {
      walker me{w};
      for (std::size_t i; (i = next_screen++) < count;) {
        try {
          for (std::size_t k = 0; k < page_keys.size(); ++k) {
            me.go_to(int(level + i));
            results[i][k] = me.press(k);
          }
        } catch (const std::exception& e) {
          failures[i] = e.what();
          me.m = std::make_unique<pc::machine>();
          me.at = -1;
          me.loaded = false;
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
        std::vector<std::uint16_t> keys = w.screens[level + i].keys;
        keys.push_back(w.key_words[k]);
        int next = w.add(std::move(*results[i][k]), std::move(keys));
        w.screens[level + i].next[k] = next;
      }
    }
    w.explored = level_end;
  }
  return std::move(w.screens);
}

}  // namespace screens
