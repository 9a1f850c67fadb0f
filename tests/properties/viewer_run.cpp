// Running a generated document under its key steps, and shrinking a failing sequence.
#include "tests/properties/viewer_run.h"

#include <viewer/viewer_layout.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>

#include "document/program_file.h"
#include "document/segment_limits.h"
#include "platform/pc/machine.h"
#include "tests/properties/view_model.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/viewer_facts.h"

namespace properties {
namespace {

namespace fs = std::filesystem;
namespace layout = viewer_layout;

// A generous bound on one command: a search over the largest document takes a few million.
constexpr std::uint64_t step_budget = 30'000'000;
constexpr std::size_t mz_header_size = 64;

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::string file_contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The writes the viewer may make: its own data items and the stack from 0xFFFE down to the reserve
// the builder keeps free below the image's end.
struct write_watch {
  struct range {
    std::uint32_t from, to;
  };
  std::uint32_t base;
  std::vector<range> allowed;
  std::vector<std::string> stray;
  std::uint32_t deepest_stack = 0x10000;

  explicit write_watch(std::uint32_t segment_base) : base(segment_base) {
    allowed = {
        {layout::file_name_record, layout::file_name_record + layout::file_name_record_size},
        {layout::current_attribute, layout::current_attribute + layout::current_attribute_size},
        {layout::status_template, layout::status_template + layout::status_template_size},
        {layout::search_record, layout::search_record + layout::search_record_size},
        {layout::top_line, layout::top_line + layout::top_line_size},
        {layout::column_offset, layout::column_offset + layout::column_offset_size},
        {layout::paint_row, layout::paint_row + layout::paint_row_size},
        {document::stack_limit, 0x10000},
    };
  }

  void operator()(std::uint32_t address, std::uint32_t size) {
    std::uint32_t from = address - base, to = from + size;
    for (const range& r : allowed) {
      if (from >= r.from && to <= r.to) {
        if (r.from == document::stack_limit && from < deepest_stack) deepest_stack = from;
        return;
      }
    }
    if (stray.size() < 8)
      stray.push_back(std::to_string(size) + " bytes at position " + hex(from) + " (linear " +
                      hex(address) + ")");
  }
};

struct temporary_root {
  test_support::scratch_folder folder{"properties"};
  fs::path path = folder.path();
  temporary_root() {
    fs::create_directories(path / "drive");
    fs::create_directories(path / "printers");
  }
};

std::string expected_status(long top_line, long column_offset) {
  return test_support::status_row(top_line + 1, column_offset + 1);
}

class checked_run {
 public:
  checked_run(const generated_document& doc, run_figures* figures)
      : doc_(doc), model_(doc.bodies, doc.text), figures_(figures) {}

  std::optional<broken_property> go(const std::vector<key_step>& steps) {
    try {
      file_ = document::build_program_file(bytes_of(doc_.title), bytes_of(doc_.text));
    } catch (const std::exception& error) {
      return broken_property{
          at_start_up, std::string("the builder refuses a rule-abiding document: ") + error.what()};
    }
    pc::options options;
    options.drive = root_.path / "drive";
    for (int port = 0; port < 3; ++port)
      options.printers[std::size_t(port)] =
          (root_.path / "printers" / ("lpt" + std::to_string(port + 1))).string();
    options.instruction_budget = step_budget;
    pc::machine m(options);
    machine_ = &m;
    try {
      m.load(file_);
    } catch (const pc::load_error& error) {
      return broken_property{at_start_up,
                             std::string("the PC refuses the program file: ") + error.what()};
    }
    write_watch watch(std::uint32_t(m.psp_segment()) * 16);
    watch_ = &watch;
    m.watch_writes([&watch](std::uint32_t a, std::uint32_t s) { watch(a, s); });

    if (auto broken = after(m.run(), key_step::command, at_start_up)) return broken;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const key_step& step = steps[i];
      switch (step.kind) {
        case key_step::command:
          model_.command(std::uint8_t(step.keys[0] >> 8));
          break;
        case key_step::find:
          model_.find(step.entry);
          break;
        case key_step::continue_search:
          model_.continue_search();
          break;
        case key_step::label_jump:
          model_.jump_to_label(step.label);
          break;
        case key_step::write_out:
          model_.write_out();
          break;
        case key_step::ignored:
        case key_step::quit:
          break;
      }
      key_scan_ = step.keys[0];
      std::uint64_t before = m.stats().instructions;
      for (std::uint16_t key : step.keys) m.push_key(key);
      pc::run_result result = m.run();
      std::uint64_t spent = m.stats().instructions - before;
      if (figures_ && spent > figures_->most_instructions_per_step)
        figures_->most_instructions_per_step = spent;
      if (auto broken = after(result, step.kind, i)) return broken;
      if (step.kind == key_step::write_out)
        if (auto broken = check_write_out(step, i)) return broken;
      if (step.kind == key_step::quit) break;
    }
    if (figures_ && watch.deepest_stack < figures_->deepest_stack_write)
      figures_->deepest_stack_write = watch.deepest_stack;
    return std::nullopt;
  }

 private:
  std::uint8_t byte(std::uint16_t position) const {
    return machine_->memory()[std::uint32_t(machine_->psp_segment()) * 16 + position];
  }
  std::int16_t word(std::uint16_t position) const {
    return std::int16_t(byte(position) | byte(std::uint16_t(position + 1)) << 8);
  }
  std::string row(int r, int plane) const {
    std::string out;
    for (int c = 0; c < pc::screen_columns; ++c)
      out +=
          char(machine_->memory()[pc::screen_address + 2 * (r * pc::screen_columns + c) + plane]);
    return out;
  }

  std::optional<broken_property> after(const pc::run_result& result, key_step::kind_t kind,
                                       std::size_t i) {
    auto broken = [&](std::string what) { return broken_property{i, std::move(what)}; };
    if (!watch_->stray.empty()) {
      std::string all;
      for (const auto& s : watch_->stray) all += s + "; ";
      return broken("the viewer wrote outside its own data and stack: " + all);
    }
    if (kind == key_step::quit) {
      if (result.reason != pc::stop_reason::ended || result.exit_code != 0)
        return broken("Esc does not end the program with exit code 0: " + result.message);
      if (row(24, 0) != std::string(80, ' ') || row(24, 1) != std::string(80, '\x07'))
        return broken("after Esc the status row is not blank in attribute 0x07");
      if (machine_->cursor_row() != 23 || machine_->cursor_column() != 0)
        return broken("after Esc the cursor is not at row 23, column 0");
    } else if (result.reason != pc::stop_reason::waiting) {
      return broken("the viewer does not come back to a key wait: " + result.message);
    } else if (machine_->keys_waiting() != 0) {
      return broken("the viewer waits for a key with " + std::to_string(machine_->keys_waiting()) +
                    " keys still queued");
    }

    long top = word(layout::top_line), column = std::uint16_t(word(layout::column_offset));
    if (top != model_.top_line() || column != model_.column_offset()) {
      return broken("top_line " + std::to_string(top) + ", column_offset " +
                    std::to_string(column) + "; the rules give " +
                    std::to_string(model_.top_line()) + " and " +
                    std::to_string(model_.column_offset()));
    }
    // The ranges hold whatever the model says: any text line after a search or a jump, and no
    // further than the last top line right after a command that clamps.
    long last_line = std::max(0, model_.entry_count() - 2);
    if (top < 0 || top > last_line || column < 0)
      return broken("top_line " + std::to_string(top) + " or column_offset " +
                    std::to_string(column) + " out of range (top_line 0 to " +
                    std::to_string(last_line) + ", column_offset from 0)");
    std::uint8_t scan = kind == key_step::command ? std::uint8_t(key_scan_ >> 8) : 0;
    bool clamps = scan == 0x47 || scan == 0x4F || scan == 0x51 || (scan == 0x49 && top != 0);
    if (clamps && top > model_.last_top_line())
      return broken("top_line " + std::to_string(top) + " lies beyond the last top line " +
                    std::to_string(model_.last_top_line()) + " after a command that clamps it");

    if (kind != key_step::quit) {
      if (row(24, 0) != expected_status(top, column))
        return broken("the status row reads \"" + row(24, 0) + "\" for top_line " +
                      std::to_string(top) + " and column_offset " + std::to_string(column));
      if (row(24, 1) != std::string(80, '\x0F'))
        return broken("the status row is not in attribute 0x0F");
      if (machine_->cursor_row() != 24 || machine_->cursor_column() != 79)
        return broken("the cursor waits at row " + std::to_string(machine_->cursor_row()) +
                      ", column " + std::to_string(machine_->cursor_column()) +
                      ", not row 24, column 79");
    }
    if (auto broken = check_window(i)) return broken;
    std::string title(
        file_.begin() + (layout::title_text - layout::image_start + mz_header_size),
        file_.begin() + (layout::title_text - layout::image_start + mz_header_size + 80));
    if (row(0, 0) != title || row(0, 1) != std::string(80, '\x0F'))
      return broken("the title row does not show the title field in attribute 0x0F");
    for (std::size_t at = layout::title_text - layout::image_start + mz_header_size;
         at < file_.size(); ++at) {
      if (at == layout::second_group - layout::image_start + mz_header_size)
        at = layout::document_header - layout::image_start + mz_header_size;
      auto position = std::uint16_t(at - mz_header_size + layout::image_start);
      if (byte(position) != file_[at])
        return broken("the document image changed at position " + hex(position));
    }
    return std::nullopt;
  }

  // Rows 1 to 23 cell by cell, and current_attribute, as the painting rules give them.
  std::optional<broken_property> check_window(std::size_t i) {
    auto hex2 = [](int v) {
      char text[8];
      std::snprintf(text, sizeof text, "0x%02X", v);
      return std::string(text);
    };
    std::uint8_t attribute = byte(layout::current_attribute);
    if (attribute != model_.current_attribute())
      return broken_property{i, "current_attribute is " + hex2(attribute) + ", the rules give " +
                                    hex2(model_.current_attribute())};
    const auto& window = model_.text_window();
    for (int r = 1; r <= view_model::window_rows; ++r) {
      std::string characters = row(r, 0), attributes = row(r, 1);
      for (int c = 0; c < view_model::columns; ++c) {
        const view_model::cell& want = window[std::size_t(r - 1)][std::size_t(c)];
        std::uint8_t got_character = std::uint8_t(characters[std::size_t(c)]);
        std::uint8_t got_attribute = std::uint8_t(attributes[std::size_t(c)]);
        if (got_character != want.character || got_attribute != want.attribute)
          return broken_property{
              i, "row " + std::to_string(r) + ", column " + std::to_string(c) + " shows " +
                     hex2(got_character) + " in " + hex2(got_attribute) + "; the rules give " +
                     hex2(want.character) + " in " + hex2(want.attribute) + " (top_line " +
                     std::to_string(model_.top_line()) + ", column_offset " +
                     std::to_string(model_.column_offset()) + ")"};
      }
    }
    return std::nullopt;
  }

  std::optional<broken_property> check_write_out(const key_step& step, std::size_t i) {
    auto broken = [&](std::string what) { return broken_property{i, std::move(what)}; };
    if (step.entry == "LPT1" || step.entry == "PRN" || step.entry == "LPT1.TXT") ++printed_;
    std::string printed = file_contents(root_.path / "printers" / "lpt1");
    std::string expected;
    for (int k = 0; k < printed_; ++k) expected += doc_.text;
    if (printed != expected)
      return broken("LPT1 received " + std::to_string(printed.size()) + " bytes, not the text " +
                    std::to_string(printed_) + " times (" + std::to_string(expected.size()) +
                    " bytes)");
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root_.path / "drive")) {
      if (!entry.is_regular_file()) continue;
      ++files;
      if (file_contents(entry.path()) != doc_.text)
        return broken("the file " + entry.path().filename().string() +
                      " written by T does not hold exactly the text");
    }
    if (step.entry.size() < 2 && files != files_)
      return broken("T with an entry of fewer than 2 characters changed the drive folder");
    files_ = files;
    return std::nullopt;
  }

  const generated_document& doc_;
  view_model model_;
  run_figures* figures_;
  temporary_root root_;
  std::vector<std::uint8_t> file_;
  pc::machine* machine_ = nullptr;
  write_watch* watch_ = nullptr;
  std::uint16_t key_scan_ = 0;
  int printed_ = 0;
  std::size_t files_ = 0;
};

}  // namespace

std::optional<broken_property> run_steps(const generated_document& doc,
                                         const std::vector<key_step>& steps, run_figures* figures) {
  return checked_run(doc, figures).go(steps);
}

std::vector<key_step> shrink(const generated_document& doc, std::vector<key_step> steps) {
  auto broken = run_steps(doc, steps);
  if (!broken) return steps;
  steps.resize(broken->step == at_start_up ? 0 : broken->step + 1);
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (std::size_t i = steps.size(); i-- > 0;) {
      std::vector<key_step> fewer = steps;
      fewer.erase(fewer.begin() + std::ptrdiff_t(i));
      if (run_steps(doc, fewer)) {
        steps = std::move(fewer);
        dropped = true;
      }
    }
  }
  return steps;
}

}  // namespace properties
