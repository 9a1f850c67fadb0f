// The sandbox for hostile runs.
#include "tests/hostile/hostile_run.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace hostile {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

bytes program_image(const std::string& name) {
  fs::path path = fs::path(HOSTILE_PROGRAMS) / ("hostile_" + name + ".bin");
  std::string text = contents(path);
  if (text.empty()) throw std::runtime_error("no test program " + path.string());
  return {text.begin(), text.end()};
}

sandbox::sandbox() {
  root_ = scratch_.path();
  drive_ = root_ / "drive";
  sentinel_ = root_ / "sentinel";
  printers_ = root_ / "printers";
  working_ = root_ / "working";
  for (const auto& folder : {drive_, sentinel_, printers_, working_})
    fs::create_directories(folder);
  std::ofstream(sentinel_ / "KEEP.TXT") << "the sentinel's own text\r\n";
  std::ofstream(working_ / "HERE.TXT") << "the working folder's own text\r\n";
  // A link inside the drive folder that leads out of it.
  fs::create_directory_symlink(sentinel_, drive_ / "OUT");
  // Names relative to the process's working folder land here, where the check sees them.
  previous_working_ = fs::current_path();
  fs::current_path(working_);
  before_ = snapshot();
}

sandbox::~sandbox() {
  std::error_code ignored;
  fs::current_path(previous_working_, ignored);
}

std::map<std::string, std::string> sandbox::snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(root_)) files[entry.path().string()] = "entry";
  for (const auto& folder : {sentinel_, working_})
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      files[entry.path().string()] = entry.is_regular_file() ? contents(entry.path()) : "folder";
  return files;
}

std::string sandbox::changes_outside_drive() const {
  auto now = snapshot();
  std::string changes;
  for (const auto& [path, text] : now) {
    auto was = before_.find(path);
    if (was == before_.end())
      changes += "new: " + path + "; ";
    else if (was->second != text)
      changes += "changed: " + path + "; ";
  }
  for (const auto& [path, text] : before_)
    if (!now.count(path)) changes += "gone: " + path + "; ";
  return changes;
}

outcome sandbox::run(std::span<const std::uint8_t> file, std::uint64_t budget,
                     const std::vector<std::uint16_t>& keys, int rounds) {
  pc::options options;
  options.drive = drive_;
  for (int port = 0; port < 3; ++port)
    options.printers[std::size_t(port)] = (printers_ / ("lpt" + std::to_string(port + 1))).string();
  options.instruction_budget = budget;
  pc::machine m(options);
  outcome out;
  try {
    m.load(file);
  } catch (const pc::load_error& error) {
    out.refused = error.what();
    return out;
  }
  std::size_t next_key = 0;
  for (;;) {
    out.last = m.run();
    ++out.rounds;
    if (out.last.reason != pc::stop_reason::waiting || out.rounds >= rounds) break;
    for (int i = 0; i < 8 && next_key < keys.size(); ++i) m.push_key(keys[next_key++]);
  }
  out.instructions = m.stats().instructions;
  return out;
}

std::vector<std::uint16_t> random_keys(std::mt19937_64& random, int count) {
  static const std::uint16_t common[] = {0x1C0D, 0x011B, 0x1474, 0x2166, 0x2E63, 0x5100, 0x4900,
                                         0x4F00, 0x4700, 0x4D00, 0x4B00, 0x5000, 0x4800, 0x3B00,
                                         0x2E03, 0x0000, 0x0E08, 0x1E61, 0x2D78};
  std::uniform_int_distribution<int> which(0, int(std::size(common)) + 3);
  std::uniform_int_distribution<int> word(0, 0xFFFF);
  std::vector<std::uint16_t> keys;
  for (int i = 0; i < count; ++i) {
    int k = which(random);
    keys.push_back(k < int(std::size(common)) ? common[k] : std::uint16_t(word(random)));
  }
  return keys;
}

}  // namespace hostile
