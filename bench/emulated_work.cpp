// The command-by-command walk over the guide: start-up, every page by PgDn and its redraw, line
// moves over the whole text, End and Home, a search that finds nothing, a continued search that
// wraps, the label jumps, and the write-out.
#include "bench/emulated_work.h"

#include <viewer/viewer_layout.h>

#include <algorithm>
#include <map>
#include <string>

#include "bench/emulated_session.h"
#include "document/statistics.h"
#include "platform/pc/key_names.h"
#include "platform/pc/key_script.h"

namespace bench {
namespace {

std::uint16_t key(const char* name) { return *pc::key_named(name); }

std::string services_note(const work& w) {
  std::string note;
  for (const auto& [service, count] : w.by_service) {
    if (!note.empty()) note += ' ';
    note +=
        (service.rfind("int", 0) == 0 ? service.substr(3) : service) + "x" + std::to_string(count);
  }
  return note;
}

nlohmann::json figures(const work& w) {
  return {{"instructions", w.instructions}, {"calls", w.calls}, {"by_service", w.by_service}};
}

row work_row(std::string key, std::string label, const work& w, std::string what) {
  return {std::move(key), std::move(label), figures(w), std::move(what), services_note(w)};
}

// The median and the largest of a series of steps, each a whole sample (its calls with it).
void add_series(section& s, const std::string& key, const std::string& label,
                std::vector<work> steps, const std::string& what) {
  if (steps.empty()) {
    s.rows.push_back({key + "_median", label + ", median", nullptr, "no steps"});
    return;
  }
  std::stable_sort(steps.begin(), steps.end(),
                   [](const work& a, const work& b) { return a.instructions < b.instructions; });
  std::string over = what + ", " + std::to_string(steps.size()) + " steps";
  s.rows.push_back(work_row(key + "_median", label + ", median", steps[steps.size() / 2], over));
  s.rows.push_back(work_row(key + "_largest", label + ", largest", steps.back(), over));
}

// Text comparison folds a to z only, as the viewer does.
std::string folded(const std::vector<std::uint8_t>& text) {
  std::string out(text.begin(), text.end());
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::size_t occurrences(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++count;
  return count;
}

// The first word of at least six letters that occurs exactly once in the text, and its line.
std::pair<std::string, int> unique_word(const std::string& text) {
  int line = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') ++line;
    if (text[i] < 'A' || text[i] > 'Z') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z') ++end;
    // Occurrences inside longer words count too, as the search would find them there.
    std::string word = text.substr(i, end - i);
    if (word.size() >= 6 && occurrences(text, word) == 1) return {word, line};
    i = end;
  }
  return {"", -1};
}

// Instructions per text byte of a step that reads the whole text and then redraws: the redraw of
// the same view, without the reading, is taken away first.
row per_byte_row(std::string key, std::string label, const work& step, const work& redraw,
                 std::size_t text_bytes, std::string what) {
  char figure[32];
  double reading = double(step.instructions) - double(redraw.instructions);
  std::snprintf(figure, sizeof figure, "%.2f", reading / double(text_bytes));
  return {std::move(key), std::move(label), {{"instructions", figure}}, std::move(what)};
}

// The session's steps, keeping the slowest one's host time for the host figures.
struct walk {
  emulated_session& session;
  emulated_figures& out;

  std::uint16_t top_line() const { return session.word_at(viewer_layout::top_line); }

  work press(std::span<const std::uint16_t> keys, const std::string& what) {
    work w = session.press(keys);
    if (w.seconds > out.worst_step_seconds) {
      out.worst_step_seconds = w.seconds;
      out.worst_step = what;
    }
    return w;
  }
  work press(std::uint16_t k, const std::string& what) {
    return press(std::span<const std::uint16_t>(&k, 1), what);
  }
  work press(const char* name) { return press(key(name), name); }
  work press(const std::string& script, const std::string& what) {
    return press(pc::parse_key_script(script), what);
  }
};

void measure(emulated_session& session, const deliverable& guide,
             const std::filesystem::path& drive, emulated_figures& out) {
  section& s = out.work;
  walk w{session, out};
  document::document_statistics stats = document::compute_statistics(guide.text);
  const int lines = stats.lines;
  const int last_top = std::max(0, lines + 1 - 24);  // the last top line: entry_count - 24

  s.rows.push_back(work_row("start_up", "start-up to first key wait", session.start_up(),
                            "load to the first key wait"));

  // Every page by PgDn; Left at column 1 does nothing but the full redraw of the page it is on.
  std::vector<work> redraws, page_downs;
  int pages = 0;
  for (;;) {
    ++pages;
    redraws.push_back(w.press("Left"));
    std::uint16_t before = w.top_line();
    work step = w.press("PgDn");
    out.page_down_seconds.push_back(step.seconds);
    if (w.top_line() == before) break;  // the last page: PgDn stays
    page_downs.push_back(step);
  }
  add_series(s, "full_redraw", "full redraw of a page (Left at Col 1)", redraws,
             std::to_string(pages) + " pages");
  add_series(s, "page_down", "PgDn", page_downs, "to every page from line 1");

  s.rows.push_back(work_row("home", "Home from the last page", w.press("Home"), ""));
  work end = w.press("End");
  s.rows.push_back(
      work_row("end", "End from line 1", end, "to line " + std::to_string(w.top_line() + 1)));
  w.press("Home");

  std::vector<work> downs, ups;
  while (w.top_line() < last_top) {
    work step = w.press("Down");
    out.line_down_seconds.push_back(step.seconds);
    downs.push_back(step);
  }
  while (w.top_line() > 0) ups.push_back(w.press("Up"));
  add_series(s, "down", "Down", downs, "every line from 1 to the last page");
  add_series(s, "up", "Up", ups, "back to line 1");

  const std::string text = folded(guide.text);
  std::string absent;
  for (const char* candidate : {"ZZQQ", "QZQZX", "XQXQZJ"})
    if (text.find(candidate) == std::string::npos) {
      absent = candidate;
      break;
    }
  if (absent.empty()) {
    s.rows.push_back(
        {"find_nothing", "F search that finds nothing", nullptr, "no absent string found"});
  } else {
    std::string lower = absent;
    for (char& c : lower) c = char(c - 'A' + 'a');
    work typed = w.press("F \"" + lower + "\"", "F " + lower);
    work searched = w.press("Enter", "Enter after F " + lower + ", finding nothing");
    work whole = typed;
    whole.instructions += searched.instructions;
    whole.calls += searched.calls;
    for (const auto& [service, count] : searched.by_service) whole.by_service[service] += count;
    std::string over = "\"" + lower + "\" over " + std::to_string(guide.text.size()) + " bytes";
    s.rows.push_back(work_row("find_nothing", "F \"" + lower + "\" Enter, finds nothing", whole,
                              over + ", prompt and entry included"));
    s.rows.push_back(
        work_row("find_nothing_search", "  of it, Enter: search and redraw", searched, over));
    w.press("F");
    work redraw = w.press("Enter", "Enter after F with nothing typed");
    s.rows.push_back(per_byte_row("find_nothing_per_byte", "  of it, per text byte", searched,
                                  redraw, guide.text.size(),
                                  "less the redraw of the same page (F, Enter with nothing)"));
  }

  auto [word, word_line] = unique_word(text);
  if (word.empty()) {
    s.rows.push_back({"continue_wraps", "C that wraps", nullptr, "no word occurs only once"});
  } else {
    w.press("F \"" + word + "\" Enter", "F " + word);
    std::uint16_t found = w.top_line();
    work again = w.press("C", "C that wraps");
    bool wrapped = found == word_line && w.top_line() == found;
    s.rows.push_back(wrapped
                         ? work_row("continue_wraps", "C that wraps", again,
                                    "\"" + word + "\" only in line " + std::to_string(found + 1) +
                                        ": the rest of the text, then from line 1 back to it")
                         : row{"continue_wraps", "C that wraps", nullptr,
                               "the search for \"" + word + "\" did not come back to its line"});
  }

  for (int n = 1; n <= 10; ++n) {
    w.press("Home");
    std::string name = "F" + std::to_string(n);
    work jump = w.press(name.c_str());
    int to = w.top_line();
    std::string what =
        to == 0 ? "no marker: stays" : "from line 1 to line " + std::to_string(to + 1);
    s.rows.push_back(work_row("jump_f" + std::to_string(n), name + " from line 1", jump, what));
  }

  // The label whose jump from its last marker round to its first covers the most text.
  std::map<std::uint8_t, std::pair<int, int>> spans;  // label: first and last marker line
  for (const auto& m : stats.label_markers) {
    if (m.label < '0' || m.label > '9') continue;
    auto [it, fresh] = spans.try_emplace(m.label, m.line, m.line);
    if (!fresh) it->second.second = m.line;
  }
  std::uint8_t wrap_label = 0;
  int widest = -1;
  for (const auto& [label, span] : spans) {
    int covered = (lines - span.second) + span.first;
    if (covered > widest) {
      widest = covered;
      wrap_label = label;
    }
  }
  if (wrap_label == 0) {
    s.rows.push_back(
        {"jump_wraps", "label jump that wraps", nullptr, "the text has no label markers"});
  } else {
    std::string name = "F" + std::to_string(wrap_label == '0' ? 10 : wrap_label - '0');
    auto [first, last] = spans[wrap_label];
    w.press("Home");
    for (int tries = 0; w.top_line() != last && tries <= int(stats.label_markers.size()); ++tries)
      w.press(name.c_str());
    work jump = w.press(name, name + " that wraps");
    bool wrapped = w.top_line() == first;
    std::string what = first == last
                           ? "at its only marker, line " + std::to_string(last + 1) +
                                 ": round the whole text back to it"
                           : "from its last marker, line " + std::to_string(last + 1) +
                                 ", round to its first, line " + std::to_string(first + 1);
    s.rows.push_back(
        wrapped ? work_row("jump_wraps", name + " that wraps", jump, what)
                : row{"jump_wraps", name + " that wraps", nullptr, "the jump did not wrap"});
    if (wrapped) {
      w.press("F");
      work redraw = w.press("Enter", "Enter after F with nothing typed");
      s.rows.push_back(per_byte_row("jump_wraps_per_byte", "  of it, per text byte", jump, redraw,
                                    guide.text.size(),
                                    "less the redraw of the same view (F, Enter with nothing)"));
    }
  }

  w.press("Home");
  std::filesystem::path written = drive / "BENCH.TXT";
  std::filesystem::remove(written);
  work t = w.press("T \"BENCH.TXT\" Enter", "T to a file");
  std::error_code ec;
  auto size = std::filesystem::file_size(written, ec);
  s.rows.push_back(
      !ec && size == guide.text.size()
          ? work_row("write_out", "T \"BENCH.TXT\" Enter", t,
                     std::to_string(size) + " bytes to a file, prompt and entry included")
          : row{"write_out", "T \"BENCH.TXT\" Enter", nullptr, "the file was not written whole"});

  out.steps = session.steps();
  out.instructions = session.total().instructions;
  out.seconds = session.total().seconds;
}

}  // namespace

emulated_figures measure_emulated_work(const deliverable_result& guide,
                                       const std::filesystem::path& drive) {
  emulated_figures out;
  out.work = {"emulated",
              "Emulated work on the guide, from one key wait to the next (lines counted from 1, as "
              "Row shows them)",
              {{"instructions", "instructions"}, {"calls", "BIOS/DOS calls"}},
              {}};
  if (!guide.built) {
    out.problem = guide.problem;
    out.work.rows.push_back({"guide", "guide", nullptr, guide.problem});
    return out;
  }
  try {
    pc::options opts;
    opts.drive = drive;
    emulated_session session(guide.built->file, opts);
    measure(session, *guide.built, drive, out);
  } catch (const std::exception& error) {
    out.problem = error.what();
    out.work.rows.push_back({"stopped", "the run stopped", nullptr, error.what()});
  }
  return out;
}

}  // namespace bench
