// The temporary drive folder and the snapshots that show what a test touched.
#include "tests/dos_files/drive_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace dos_files_test {

namespace {

// Links are listed, never followed, so a loop or a link out of the folder is harmless here.
void list_entries(const fs::path& folder, const fs::path& top, std::vector<std::string>& lines) {
  for (auto& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    struct stat st;
    lstat(path.c_str(), &st);
    std::ostringstream line;
    line << path.lexically_relative(top).string() << " mode=" << std::oct << st.st_mode << std::dec;
    if (S_ISLNK(st.st_mode)) {
      line << " -> " << fs::read_symlink(path).string();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      line << " [" << std::string(std::istreambuf_iterator<char>(in), {}) << "]";
    }
    lines.push_back(line.str());
    if (S_ISDIR(st.st_mode)) list_entries(path, top, lines);
  }
}

}  // namespace

void drive_fixture::SetUp() {
  scratch = std::make_unique<test_support::scratch_folder>("dos-files");
  base = scratch->path();
  drive = base / "drive";
  sentinel = base / "sentinel";
  printed = base / "printed";
  fs::create_directories(drive);
  fs::create_directories(sentinel);
  fs::create_directories(printed);
  write_host(sentinel / "keep.txt", "keep");
}

void drive_fixture::TearDown() { scratch.reset(); }

std::string drive_fixture::snapshot(const fs::path& folder) {
  std::vector<std::string> lines;
  list_entries(folder, folder, lines);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::string drive_fixture::read_host(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void drive_fixture::write_host(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace dos_files_test
