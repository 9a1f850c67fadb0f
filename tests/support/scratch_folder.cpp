// Scratch folders by mkdtemp, so parallel tests never share one.
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace test_support {

scratch_folder::scratch_folder(std::string_view purpose) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("foliant-" + std::string(purpose) + "-XXXXXX"))
          .string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder " + pattern);
  path_ = pattern;
}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
