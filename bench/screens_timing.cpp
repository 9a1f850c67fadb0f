// Wall-time figures of the screen formats, medians of repeated samples.
#include "bench/screens_timing.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/wall_clock.h"
#include "platform/pc/machine.h"
#include "screens/png_picture.h"

namespace bench {
namespace {

nlohmann::json timed(double value, const char* unit, std::size_t samples) {
  return {{"value", value}, {"unit", unit}, {"samples", samples}};
}

std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The wall time of the command through the shell, its output dropped; none when it fails.
std::optional<double> time_command(const std::vector<std::string>& argv) {
  std::string command;
  for (const auto& a : argv) command += quoted(a) + " ";
  command += ">/dev/null 2>&1";
  auto started = wall_clock::now();
  int status = std::system(command.c_str());
  double ms = milliseconds(wall_clock::now() - started);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return ms;
}

row png_process_row(const screens_inputs& in) {
  const char* label = "foliant run --dump png, one screen";
  if (!in.foliant) return {"png_dump", label, nullptr, in.foliant_problem};
  if (!in.guide) return {"png_dump", label, nullptr, "no guide program file"};
  std::vector<double> times;
  std::string picture = (in.scratch / "first-page.png").string();
  for (int i = 0; i < in.samples; ++i) {
    auto ms = time_command(
        {in.foliant->string(), "run", in.guide->string(), "--dump", "png", "--output", picture});
    if (!ms) return {"png_dump", label, nullptr, "the run failed"};
    times.push_back(*ms);
  }
  return {"png_dump", label, timed(median(times), "ms", times.size()),
          "the guide's first page, process start to exit, the picture written"};
}

row png_encode_row(const screens_inputs& in) {
  const char* label = "PNG of one screen in-process";
  if (!in.guide) return {"png_encode", label, nullptr, "no guide program file"};
  std::ifstream file(*in.guide, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
  pc::machine m;
  m.load(bytes);
  m.run();
  screens::text_screen screen = screens::read_screen(m);
  std::vector<double> times;
  std::size_t size = 0;
  for (int i = 0; i < in.samples; ++i) {
    auto started = wall_clock::now();
    size = screens::png_picture(screen, {}).size();
    times.push_back(milliseconds(wall_clock::now() - started));
  }
  return {"png_encode", label, timed(median(times), "ms", times.size()),
          "the guide's first page, 640 x 400, " + std::to_string(size) + " bytes"};
}

// The html rows: the time of foliant html for the guide and the size of the page it writes, with
// the search and without.
std::vector<row> html_rows(const screens_inputs& in, bool search) {
  std::string key = search ? "html_guide" : "html_guide_no_search";
  std::string time_label =
      search ? "foliant html, the guide" : "foliant html --no-search, the guide";
  std::string size_label = search ? "the guide's web page" : "the guide's web page, no search";
  auto unavailable = [&](const std::string& why) {
    return std::vector<row>{{key, time_label, nullptr, why},
                            {key + "_size", size_label, nullptr, why}};
  };
  if (!in.foliant) return unavailable(in.foliant_problem);
  if (!in.guide) return unavailable("no guide program file");
  std::filesystem::path page = in.scratch / "guide.html";
  std::vector<std::string> command = {in.foliant->string(), "html", in.guide->string(), "-o",
                                      page.string()};
  if (!search) command.push_back("--no-search");
  std::vector<double> times;
  // Each run presses every page key on every screen, so a few samples are enough.
  int samples = std::max(1, std::min(in.samples, 5));
  for (int i = 0; i < samples; ++i) {
    auto ms = time_command(command);
    if (!ms) return unavailable("foliant html failed");
    times.push_back(*ms);
  }
  std::ifstream html(page, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(html), std::istreambuf_iterator<char>()};
  std::size_t screens = 0;
  for (std::size_t at = 0; (at = text.find("<pre class=\"screen\"", at)) != std::string::npos; ++at)
    ++screens;
  return {{key, time_label, timed(median(times), "ms", times.size()),
           "process start to exit, on every core; largest " + std::to_string(int(largest(times))) +
               " ms"},
          {key + "_size", size_label, timed(double(text.size()) / 1024, "KiB", 1),
           std::to_string(text.size()) + " bytes, " + std::to_string(screens) +
               " screens shown without scripts"}};
}

}  // namespace

section screens_section(const screens_inputs& in) {
  section s{"screens",
            "Screens (wall time on this machine)",
            {{"value", "value", 2}, {"unit", "unit"}, {"samples", "samples"}},
            {}};
  s.rows.push_back(png_process_row(in));
  s.rows.push_back(png_encode_row(in));
  for (bool search : {true, false})
    for (auto& r : html_rows(in, search)) s.rows.push_back(std::move(r));
  return s;
}

}  // namespace bench
