// Running a hostile program file in the PC inside a throw-away folder: the drive folder, a sentinel
// folder beside it that no DOS name may reach, and the printers' files. A run feeds keys whenever
// the program waits, a few rounds at most, and every stop must carry a message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "binary/little_endian.h"
#include "platform/pc/machine.h"
#include "tests/support/program_image.h"
#include "tests/support/scratch_folder.h"

namespace hostile {

using bytes = std::vector<std::uint8_t>;
using test_support::wrap_in_mz;

// Offsets of the MZ header's words.
namespace mz {
inline constexpr std::size_t last_page_bytes = 0x02, pages = 0x04, relocations = 0x06,
                             header_paragraphs = 0x08, minimum_extra = 0x0A, maximum_extra = 0x0C,
                             initial_ss = 0x0E, initial_sp = 0x10, initial_ip = 0x14,
                             initial_cs = 0x16, relocation_table = 0x18;
}
using binary::write_word;

// The flat image of a program in tests/hostile/programs, as built.
bytes program_image(const std::string& name);

struct outcome {
  std::optional<std::string> refused;  // the load_error's message
  pc::run_result last;                 // the last stop of the run, when loaded
  int rounds = 0;                      // run() calls
  std::uint64_t instructions = 0;
};

class sandbox {
 public:
  sandbox();
  ~sandbox();
  sandbox(const sandbox&) = delete;
  sandbox& operator=(const sandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& drive() const { return drive_; }
  const std::filesystem::path& sentinel() const { return sentinel_; }

  // Loads and runs the file with this budget per run() call; while the program waits, pushes the
  // next few of `keys` and runs again, up to `rounds` calls.
  outcome run(std::span<const std::uint8_t> file, std::uint64_t budget,
              const std::vector<std::uint16_t>& keys = {}, int rounds = 4);

  // Empty when everything outside the drive folder and the printers' files is as it was (the
  // sentinel's files, the root's entries, the working folder); else what changed.
  std::string changes_outside_drive() const;

 private:
  std::map<std::string, std::string> snapshot() const;

  test_support::scratch_folder scratch_{"hostile"};
  std::filesystem::path root_, drive_, sentinel_, printers_, working_, previous_working_;
  std::map<std::string, std::string> before_;
};

// Random keys as a reader might hit them, Ctrl-C and Ctrl-Break included.
std::vector<std::uint16_t> random_keys(std::mt19937_64& random, int count);

}  // namespace hostile
