// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the test is done.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

class scratch_folder {
 public:
  // purpose names the folder (foliant-PURPOSE-XXXXXX) so a left-over one says whose it was.
  explicit scratch_folder(std::string_view purpose);
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
