#include "cli/volume_names.h"

#include <filesystem>

namespace cli {

std::vector<std::string> volume_names(const std::string& output, int count) {
  std::filesystem::path path = output;
  std::string stem = path.stem().string();
  std::string extension = path.has_extension() ? path.extension().string() : ".EXE";
  std::size_t room = 8 - std::to_string(count).size();  // a DOS name has at most 8 characters
  if (stem.size() > room) stem.resize(room);
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n)
    names.push_back((path.parent_path() / (stem + std::to_string(n) + extension)).string());
  return names;
}

}  // namespace cli
