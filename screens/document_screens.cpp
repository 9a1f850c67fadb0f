// Collecting a document's screens: a breadth-first walk over the viewer's states. Every screen is
// what the real program paints, or made from a painting of the same place (below). The machine is
// saved at each new screen, and a key is tried on a screen by restoring that screen's machine and
// pressing it.
//
// A full redraw shows what the view's place and the attribute it starts from give, whatever screen
// it came from. So once a redraw has been made for real, a key that makes the same redraw
// (redraw_places.h) from another screen reaches the same screen and is not run again.
//
// The screens F shows: finding nothing, it redraws the view as it stands; finding line L, it
// redraws from L at column 0, the attribute as it was. Both are made by setting the viewer's view
// to where F leaves it, 20 columns to the right, and pressing Left, which takes the 20 columns back
// and redraws; a test holds the page's searches to the program's.
//
// Those of finding a line are one for each line and each attribute a screen waits in, most of the
// page's screens, and differ by their start attribute alone. So each line is painted once for
// real, in an attribute that nothing else on a screen shows, and its screens are made from that
// (attribute_variants.h); a test holds them to every one painted for real. A screen F finds is
// saved only when a key that is not known leaves it, by painting it again.
#include "screens/document_screens.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "document/program_file.h"
#include "platform/pc/key_script.h"
#include "platform/pc/machine.h"
#include "screens/attribute_variants.h"
#include "screens/redraw_places.h"
#include "viewer/viewer_layout.h"

namespace screens {
namespace {

using screen_key =
    std::tuple<std::uint16_t, std::uint16_t, std::uint8_t, std::array<std::uint8_t, rows * columns>,
               std::array<std::uint8_t, rows * columns>>;

struct stopped {
  screen_key key;
  text_screen screen;
  std::optional<pc::snapshot> saved;  // for a screen not known before
};

std::uint32_t viewer_base(const pc::machine& m) { return std::uint32_t(m.psp_segment()) << 4; }

// Runs m through the keys, from where it waits, to its next key wait.
stopped run_to_key_wait(pc::machine& m, const std::vector<std::uint16_t>& keys) {
  for (std::uint16_t k : keys) m.push_key(k);
  pc::run_result result = m.run();
  if (result.reason != pc::stop_reason::waiting || m.keys_waiting() != 0)
    throw collection_error(result.reason == pc::stop_reason::ended
                               ? "the program ended before it read all of its keys"
                               : "the program stopped: " + result.message);
  auto memory = m.memory();
  std::uint32_t base = viewer_base(m);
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

redraw_place view_of(const screen_key& key) {
  return {std::int16_t(std::get<0>(key)), std::int16_t(std::get<1>(key)), std::get<2>(key)};
}

// One thing to try on a screen: a page key, F finding nothing, or F finding a line.
struct task {
  enum kind { page_key, find_nothing, find_line } what = page_key;
  int screen = 0;
  std::size_t key = 0;  // page_key: its index in page_keys
  int line = 0;         // find_line
};

// What a task gave: a screen known before the level began, or a run's result, or a screen F
// finds made from the line's probe (attribute_variants.h).
struct task_result {
  int known = -1;
  std::unique_ptr<stopped> run;        // on the heap: most tasks take a known screen
  std::optional<redraw_place> redraw;  // the redraw it made
};

// How a screen that was not saved is made again: from the machine of `screen`, the view set to
// where F leaves it and Left pressed, as the task that found it did.
struct remake {
  int screen = -1;
  redraw_place redraw;
};

struct walk {
  const collect_options& options;
  std::array<std::uint16_t, page_keys.size()> key_words{};
  std::uint16_t left_key = 0;
  std::unique_ptr<redraw_places> places;  // none for a file that is not one of ours
  std::vector<document_screen> screens;
  std::vector<screen_key> screen_keys;
  // Each screen's machine, or how to make it again: the screens F finds are many, and few are
  // ever left by a key that is not known.
  std::vector<std::optional<pc::snapshot>> saved;
  std::vector<remake> remakes;
  std::map<screen_key, int> known;
  std::map<redraw_place, int> redraws;
  // The start attribute of the probes, and by text line the probe painted from its first byte,
  // which makes the screens F finds there in every start attribute.
  std::optional<std::uint8_t> probe_attribute;
  std::vector<std::unique_ptr<stopped>> probes;

  int add(stopped s, std::vector<std::uint16_t> keys, bool by_search, remake again) {
    auto [it, fresh] = known.emplace(s.key, int(screens.size()));
    if (fresh) {
      redraw_place view = view_of(s.key);
      document_screen d;
      d.screen = s.screen;
      d.top_line = view.top_line;
      d.column_offset = view.column_offset;
      d.attribute = view.attribute;
      d.keys = std::move(keys);
      d.by_search = by_search;
      screens.push_back(std::move(d));
      screen_keys.push_back(std::move(s.key));
      saved.push_back(std::move(s.saved));
      remakes.push_back(again);
    }
    return it->second;
  }

  // The redraw the task makes, when that is known without running it.
  std::optional<redraw_place> redraw_of(const task& t, bool& repaints_nothing) const {
    redraw_place view = view_of(screen_keys[std::size_t(t.screen)]);
    if (t.what == task::find_nothing) return view;
    if (t.what == task::find_line) return redraw_place{t.line, 0, view.attribute};
    if (!places) return std::nullopt;
    auto after = places->after_key(t.key, view);
    repaints_nothing = !after;
    return after;
  }

  // The screen the task reaches when that is known before it runs; its redraw in `redraw`.
  std::optional<int> known_screen(const task& t, std::optional<redraw_place>& redraw) const {
    bool repaints_nothing = false;
    redraw = redraw_of(t, repaints_nothing);
    if (!options.known_redraws) return std::nullopt;
    if (repaints_nothing) return t.screen;
    if (redraw)
      if (auto it = redraws.find(*redraw); it != redraws.end()) return it->second;
    return std::nullopt;
  }

  // Puts m where F leaves the view for `redraw` and presses Left, which redraws from there; for a
  // probe, in the probe attribute rather than the one m waits in.
  stopped redraw_for_real(pc::machine& m, const redraw_place& redraw, bool probe = false) const {
    auto memory = m.memory();
    std::uint32_t at = viewer_base(m);
    auto put = [&](std::uint16_t where, int value) {
      memory[at + where] = std::uint8_t(value);
      memory[at + where + 1] = std::uint8_t(value >> 8);
    };
    put(viewer_layout::top_line, redraw.top_line);
    put(viewer_layout::column_offset, redraw.column_offset + 20);
    if (probe) memory[at + viewer_layout::current_attribute] = *probe_attribute;
    return run_to_key_wait(m, {left_key});
  }

  std::unique_ptr<stopped> probe(pc::machine& m, const task& t, const redraw_place& redraw) const {
    m.restore(*saved[std::size_t(t.screen)]);
    return std::make_unique<stopped>(redraw_for_real(m, redraw, true));
  }

  task_result run(pc::machine& m, const task& t, const std::optional<redraw_place>& redraw) const {
    task_result r;
    r.redraw = redraw;
    const pc::snapshot& from = *saved[std::size_t(t.screen)];
    m.restore(from);
    stopped s = t.what == task::page_key ? run_to_key_wait(m, {key_words[t.key]})
                                         : redraw_for_real(m, *redraw);
    if (auto it = known.find(s.key); it != known.end())
      r.known = it->second;
    else if (t.what != task::find_line || !probe_attribute)
      s.saved = m.save(from);
    r.run = std::make_unique<stopped>(std::move(s));
    return r;
  }

  // Saves the machine of a screen that was not saved, making it again from the nearest one that
  // was.
  void make_saved(pc::machine& m, int screen) {
    std::vector<int> chain;
    for (int at = screen; !saved[std::size_t(at)]; at = remakes[std::size_t(at)].screen)
      chain.push_back(at);
    m.restore(*saved[std::size_t(remakes[std::size_t(chain.back())].screen)]);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      stopped s = redraw_for_real(m, remakes[std::size_t(*it)].redraw);
      if (s.key != screen_keys[std::size_t(*it)])
        throw collection_error(
            "the program painted another screen when a search's screen was "
            "made again");
      saved[std::size_t(*it)] = m.save();
    }
  }

  // The screen F finds on a line in the start attribute of `redraw`, from the line's probe.
  std::unique_ptr<stopped> variant_of(const stopped& probe, const redraw_place& redraw) const {
    painted_redraw made = attribute_variant(
        {*probe_attribute, std::get<2>(probe.key), probe.screen}, redraw.attribute);
    auto s = std::make_unique<stopped>();
    s->screen = made.screen;
    s->key = {std::get<0>(probe.key), std::get<1>(probe.key), made.end_attribute,
              s->screen.characters, s->screen.attributes};
    return s;
  }
};

std::unique_ptr<redraw_places> places_in(std::span<const std::uint8_t> program_file,
                                         int& text_lines, std::vector<std::uint8_t>& text) {
  try {
    document::program_fields fields = document::inspect_program_file(program_file);
    text_lines = int(fields.line_table.size()) - 1;
    text.assign(fields.text.begin(), fields.text.end());
    return std::make_unique<redraw_places>(fields.text, fields.line_table);
  } catch (const document::not_our_program&) {
    return nullptr;
  }
}

// Runs job(machine, i) for every i below count on the processor's cores, each thread with a
// machine of its own. Nothing the threads read changes while they run.
template <class job_type>
void run_on_cores(std::span<const std::uint8_t> program_file,
                  std::vector<std::unique_ptr<pc::machine>>& machines, std::size_t count,
                  const job_type& job) {
  std::vector<std::string> failures(count);
  std::atomic<std::size_t> next{0};
  auto work = [&](std::size_t worker) {
    if (!machines[worker]) {
      machines[worker] = std::make_unique<pc::machine>();
      machines[worker]->load(program_file);
    }
    for (std::size_t i; (i = next++) < count;) {
      try {
        job(*machines[worker], i);
      } catch (const std::exception& e) {
        failures[i] = e.what();
      }
    }
  };
  // A machine's start costs as much as a few tasks: a few tasks for each thread at least.
  std::size_t workers = std::min(machines.size(), std::max<std::size_t>(1, count / 4));
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < workers; ++t) threads.emplace_back(work, t);
  work(0);
  for (auto& t : threads) t.join();
  for (const std::string& failure : failures)
    if (!failure.empty()) throw collection_error(failure);
}

// The results of a level's tasks, in their order: those known without a run, then the runs, and
// the screens F finds made from the probes of their lines, each line probed once.
std::vector<task_result> level_results(walk& w, std::span<const std::uint8_t> program_file,
                                       std::vector<std::unique_ptr<pc::machine>>& machines,
                                       const std::vector<task>& tasks) {
  std::vector<task_result> results(tasks.size());
  std::vector<std::optional<redraw_place>> redraws(tasks.size());
  std::vector<std::size_t> to_run, variants, to_probe;
  std::set<int> probing;
  bool use_variants = w.probe_attribute && w.options.known_redraws;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const task& t = tasks[i];
    if (auto known = w.known_screen(t, redraws[i])) {
      results[i].known = *known;
      continue;
    }
    if (use_variants && t.what == task::find_line) {
      if (!w.probes[std::size_t(t.line)] && probing.insert(t.line).second) to_probe.push_back(i);
      variants.push_back(i);
      continue;
    }
    to_run.push_back(i);
  }
  std::vector<std::size_t> need(to_run);
  need.insert(need.end(), to_probe.begin(), to_probe.end());
  std::set<int> unsaved;
  for (std::size_t i : need)
    if (!w.saved[std::size_t(tasks[i].screen)]) unsaved.insert(tasks[i].screen);
  if (!unsaved.empty()) {
    if (!machines[0]) {
      machines[0] = std::make_unique<pc::machine>();
      machines[0]->load(program_file);
    }
    for (int screen : unsaved) w.make_saved(*machines[0], screen);
  }
  std::vector<std::unique_ptr<stopped>> probes(to_probe.size());
  run_on_cores(program_file, machines, to_run.size() + to_probe.size(),
               [&](pc::machine& m, std::size_t i) {
                 if (i < to_run.size()) {
                   std::size_t t = to_run[i];
                   results[t] = w.run(m, tasks[t], redraws[t]);
                 } else {
                   std::size_t t = to_probe[i - to_run.size()];
                   probes[i - to_run.size()] = w.probe(m, tasks[t], *redraws[t]);
                 }
               });
  for (std::size_t p = 0; p < to_probe.size(); ++p)
    w.probes[std::size_t(tasks[to_probe[p]].line)] = std::move(probes[p]);
  for (std::size_t i : variants) {
    results[i].redraw = redraws[i];
    results[i].run = w.variant_of(*w.probes[std::size_t(tasks[i].line)], *redraws[i]);
  }
  return results;
}

}  // namespace

document_screens collect_screens(std::span<const std::uint8_t> program_file,
                                 const collect_options& options) {
  walk w{options};
  for (std::size_t i = 0; i < page_keys.size(); ++i)
    w.key_words[i] = pc::parse_key_script(page_keys[i].name).at(0);
  w.left_key = pc::parse_key_script("Left").at(0);
  int text_lines = 0;
  std::vector<std::uint8_t> text;
  w.places = places_in(program_file, text_lines, text);
  w.probes.resize(std::size_t(std::max(0, text_lines)));
  // One machine for each thread, loaded once and restored for every task. Each translates the
  // program's code afresh: past eight threads that costs more processor time than it saves in
  // wall time.
  std::vector<std::unique_ptr<pc::machine>> machines(
      std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  {
    pc::machine first;
    first.load(program_file);
    stopped s = run_to_key_wait(first, {});
    s.saved = first.save();
    if (options.attribute_variants && w.places)
      w.probe_attribute = unused_attribute(text, s.screen);
    w.add(std::move(s), {}, false, {});
  }

  // Level by level: the page keys of every screen of a level, taken in the order a one-by-one
  // walk would take them, so that the numbering of the screens does not depend on the threads.
  // First the screens the page keys reach; then, once no new one appears, those of the searches.
  document_screens out;
  std::size_t keys_tried = 0, searches_tried = 0;
  std::set<std::uint8_t> lines_tried;  // attributes whose found lines are collected
  bool searching = false;
  // Once searching, the lines found from a new attribute come first, so that the keys of the
  // screens after them find most of their redraws made.
  while (true) {
    std::vector<task> tasks;
    std::size_t level_end = w.screens.size();
    if (searching)
      for (std::size_t i = 0; i < level_end; ++i) {
        std::uint8_t a = w.screens[i].attribute;
        if (lines_tried.contains(a)) continue;
        lines_tried.insert(a);
        out.found[a].assign(std::size_t(text_lines), -1);
        // Every line, also those F cannot find: PgDn and PgUp lead to them from found ones.
        for (int line = 0; line < text_lines; ++line)
          tasks.push_back({task::find_line, int(i), 0, line});
      }
    if (tasks.empty()) {
      for (std::size_t i = keys_tried; i < level_end; ++i)
        for (std::size_t k = 0; k < page_keys.size(); ++k)
          tasks.push_back({task::page_key, int(i), k, 0});
      keys_tried = level_end;
      if (searching)
        for (std::size_t i = searches_tried; i < level_end; ++i)
          tasks.push_back({task::find_nothing, int(i), 0, 0});
      if (searching) searches_tried = level_end;
    }
    if (tasks.empty()) {
      if (searching || !options.search_screens || !w.places) break;
      searching = true;
      continue;
    }

    std::vector<task_result> results = level_results(w, program_file, machines, tasks);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      const task& t = tasks[i];
      task_result& r = results[i];
      document_screen& from = w.screens[std::size_t(t.screen)];
      int next = r.known;
      if (next < 0) {
        std::vector<std::uint16_t> keys;
        if (t.what == task::page_key && !from.by_search) {
          keys = from.keys;
          keys.push_back(w.key_words[t.key]);
        }
        remake again;
        if (!r.run->saved) again = {t.screen, *r.redraw};
        next = w.add(std::move(*r.run), std::move(keys), searching, again);
      }
      if (r.redraw) w.redraws.emplace(*r.redraw, next);
      document_screen& s = w.screens[std::size_t(t.screen)];  // add may have moved it
      if (t.what == task::page_key) s.next[t.key] = next;
      if (t.what == task::find_nothing) s.found_nothing = next;
      if (t.what == task::find_line) out.found[s.attribute][std::size_t(t.line)] = next;
    }
  }
  out.screens = std::move(w.screens);
  return out;
}

}  // namespace screens
