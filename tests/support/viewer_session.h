// A viewer run in the PC, for tests: a program file built from a title and a text with the
// document library, loaded into a pc::machine with a fresh drive folder, run to each key wait. The
// screen, the cursor, the viewer's state words (at their viewer_layout positions), the counts of
// the services called and any write into the document image are at hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"
#include "tests/support/scratch_folder.h"

namespace test_support {

// A text of lines: each body followed by CR LF.
std::string lines(std::initializer_list<std::string_view> bodies);

struct session_options {
  std::string title;  // at most 80 code page 437 bytes; the builder centres it
  // Place the text's bytes in the image exactly as given, also where they break a document rule
  // the builder enforces (a "~#" at the end of a line, a tilde as a label character). The lines
  // must still end in CR LF: the builder lays out the line table from a copy with the same CR LF
  // pairs.
  bool raw_text = false;
};

class viewer_session {
 public:
  explicit viewer_session(std::string text, session_options options = {});
  ~viewer_session();
  viewer_session(const viewer_session&) = delete;
  viewer_session& operator=(const viewer_session&) = delete;

  // Queues the keys and runs until the viewer waits for a key again, ends or faults.
  const pc::run_result& press(std::initializer_list<std::uint16_t> keys);
  const pc::run_result& press(const std::vector<std::uint16_t>& keys);
  // Queues the key words of the characters of `typed` (US keyboard) and runs.
  const pc::run_result& type(std::string_view typed);
  const pc::run_result& last() const { return last_; }
  bool waiting() const { return last_.reason == pc::stop_reason::waiting; }

  std::uint8_t character(int row, int column) const;
  std::uint8_t attribute(int row, int column) const;
  std::string row_text(int row) const;        // the 80 character bytes of the row
  std::string row_attributes(int row) const;  // the 80 attribute bytes of the row
  int cursor_row() const;
  int cursor_column() const;

  // Bytes and words of the program segment, by position (offset in the segment).
  std::uint8_t byte_at(std::uint16_t position) const;
  std::uint16_t word_at(std::uint16_t position) const;
  std::int16_t top_line() const;
  std::uint16_t column_offset() const;
  std::uint8_t current_attribute() const;
  std::string status_template() const;  // the 80 bytes as the viewer last filled them in

  // How often a service was called since the run began, keyed as pc::statistics keys it
  // ("int10.02"); 0 for one never called.
  std::uint64_t calls(const std::string& service) const;
  std::map<std::string, std::uint64_t> all_calls() const;

  // Empty while no byte of the document image (title field, header, text, line table) has been
  // written or differs from the program file; otherwise what happened, for a failure message.
  std::string document_image_changes() const;

  const std::filesystem::path& drive() const { return drive_; }
  // The host file that printer port LPTn (1 to 3) delivers its bytes to.
  std::filesystem::path printer(int port) const;
  const std::string& text() const { return text_; }
  const std::vector<std::uint8_t>& program_file() const { return file_; }
  pc::machine& machine() { return *machine_; }

 private:
  std::uint32_t linear(std::uint16_t position) const;
  std::uint16_t image_end() const;
  std::uint16_t built_word(std::uint16_t position) const;

  std::string text_;
  std::vector<std::uint8_t> file_;
  test_support::scratch_folder scratch_{"viewer"};
  std::filesystem::path root_ = scratch_.path();
  std::filesystem::path drive_;
  std::unique_ptr<pc::machine> machine_;
  pc::run_result last_;
  std::vector<std::string> image_writes_;
};

// The whole file at `path` as bytes ("" when there is none).
std::string file_contents(const std::filesystem::path& path);

}  // namespace test_support
