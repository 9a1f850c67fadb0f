// One of the built deliverables (GUIDE.EXE, COMPANIO.EXE, AGREEMNT.EXE) run in the PC from its
// start, with a drive folder and printer files of its own, and its screen read back as text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "tests/support/scratch_folder.h"

namespace deliverables_test {

class deliverable_run {
 public:
  // program: the file name in the deliverables build folder, e.g. "GUIDE.EXE".
  // cpu: the processor the program finds.
  explicit deliverable_run(const std::string& program, pc::cpu_model cpu = pc::cpu_model::i386);
  ~deliverable_run();
  deliverable_run(const deliverable_run&) = delete;
  deliverable_run& operator=(const deliverable_run&) = delete;

  // Queues the keys and runs until the viewer waits for the next one.
  void press(const std::vector<std::uint16_t>& keys);
  bool waiting() const { return last_.reason == pc::stop_reason::waiting; }
  const pc::run_result& last() const { return last_; }
  pc::statistics stats() const { return machine_->stats(); }
  // Every cell's character and attribute, row by row.
  std::span<const std::uint8_t> screen() const;

  // A screen row as UTF-8, each cell its code page 437 glyph, trailing blanks removed.
  std::string row(int r) const;
  // The first of text rows 1 to 23 that shows anything, or "" when all are blank.
  std::string first_text_row() const;
  // The Row= and Col= counters of the status row.
  int row_counter() const;
  int col_counter() const;

  const std::filesystem::path& drive() const { return drive_; }
  std::filesystem::path printer(int port) const;

 private:
  test_support::scratch_folder scratch_{"deliverable"};
  std::filesystem::path root_ = scratch_.path();
  std::filesystem::path drive_;
  std::unique_ptr<pc::machine> machine_;
  pc::run_result last_;
};

// The whole of a file, as bytes.
std::string file_bytes(const std::filesystem::path& path);

}  // namespace deliverables_test
