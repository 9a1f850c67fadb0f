// DOS buffered line input and its editing keys.
#include "platform/pc/dos_line_input.h"

#include "platform/pc/dos_console.h"

namespace pc {
namespace {

constexpr std::uint8_t scan_f1 = 0x3B;
constexpr std::uint8_t scan_f2 = 0x3C;
constexpr std::uint8_t scan_f3 = 0x3D;
constexpr std::uint8_t scan_f4 = 0x3E;
constexpr std::uint8_t scan_f5 = 0x3F;
constexpr std::uint8_t scan_left = 0x4B;
constexpr std::uint8_t scan_right = 0x4D;
constexpr std::uint8_t scan_ins = 0x52;
constexpr std::uint8_t scan_del = 0x53;

constexpr std::uint8_t ctrl_c = 0x03;
constexpr std::uint8_t bel = 0x07;
constexpr std::uint8_t bs = 0x08;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t esc = 0x1B;

}  // namespace

void dos_line_input::begin(std::span<const std::uint8_t> memory, far_pointer record,
                           int start_column) {
  active_ = true;
  record_ = record;
  capacity_ = memory[record.at(0)];
  start_column_ = start_column;
  template_.clear();
  std::size_t stored = memory[record.at(1)];
  if (stored < capacity_ && memory[record.at(2 + stored)] == cr) {
    for (std::size_t i = 0; i < stored; ++i) template_.push_back(memory[record.at(2 + i)]);
  }
  template_position_ = 0;
  typed_.clear();
  widths_.clear();
  insert_ = false;
  pending_ = pending::none;
}

dos_line_input::step dos_line_input::run(std::span<std::uint8_t> memory, bios_keyboard& keys,
                                         dos_console& console) {
  if (capacity_ == 0) {  // nothing fits, not even the CR: DOS returns at once
    active_ = false;
    return step::done;
  }
  for (;;) {
    auto key = keys.take();
    if (!key) return step::needs_key;
    std::uint8_t character = std::uint8_t(*key);
    std::uint8_t scan = std::uint8_t(*key >> 8);

    if (*key == 0x0000 || character == ctrl_c) {  // Ctrl-Break leaves 0000h in the buffer
      echo(ctrl_c, console);
      console.output(cr);
      console.output(lf);
      keys.flush();
      active_ = false;
      return step::break_pressed;
    }
    bool extended = character == 0x00 || (character == 0xE0 && scan != 0);

    if (pending_ != pending::none) {
      pending what = pending_;
      pending_ = pending::none;
      if (extended) continue;
      std::size_t found = find_in_template(character);
      if (found == template_.size()) continue;
      if (what == pending::skip_up_to) {
        template_position_ = found;
      } else {
        while (template_position_ < found && store(template_[template_position_], console))
          ++template_position_;
      }
      continue;
    }

    if (extended) {
      switch (scan) {
        case scan_f1:
        case scan_right:
          if (template_position_ < template_.size() &&
              store(template_[template_position_], console))
            ++template_position_;
          break;
        case scan_f2:
          pending_ = pending::copy_up_to;
          break;
        case scan_f3:
          while (template_position_ < template_.size() &&
                 store(template_[template_position_], console))
            ++template_position_;
          break;
        case scan_f4:
          pending_ = pending::skip_up_to;
          break;
        case scan_f5:
          template_ = typed_;
          start_over('@', console);
          break;
        case scan_del:
          if (template_position_ < template_.size()) ++template_position_;
          break;
        case scan_ins:
          insert_ = !insert_;
          break;
        case scan_left:
          erase_one(console);
          break;
        default:  // the other extended keys mean nothing to the line editor
          break;
      }
      continue;
    }

    switch (character) {
      case cr:
        finish(memory, console);
        return step::done;
      case lf:
        // A line feed ends no entry: it moves the echo to a new line, once something is typed.
        if (!typed_.empty()) {
          console.output(cr);
          console.output(lf);
        }
        break;
      case bs:
        erase_one(console);
        break;
      case esc:
        start_over('\\', console);
        break;
      default:
        if (store(character, console) && !insert_) ++template_position_;
        break;
    }
  }
}

bool dos_line_input::store(std::uint8_t character, dos_console& console) {
  if (typed_.size() + 1 >= capacity_) {  // the last place is the CR's
    console.output(bel);
    return false;
  }
  typed_.push_back(character);
  std::uint8_t before = console.column();
  echo(character, console);
  widths_.push_back(std::uint8_t(console.column() - before));
  return true;
}

// A control character shows as ^X, but for TAB, which the console turns into blanks.
void dos_line_input::echo(std::uint8_t character, dos_console& console) {
  if (character < 0x20 && character != tab) {
    console.output('^');
    console.output(std::uint8_t(character + 0x40));
  } else {
    console.output(character);
  }
}

void dos_line_input::erase_one(dos_console& console) {
  if (typed_.empty()) return;
  int width = widths_.back();  // 2 for ^X, up to 8 for a TAB
  typed_.pop_back();
  widths_.pop_back();
  for (int i = 0; i < width; ++i) {
    console.output(bs);
    console.output(' ');
    console.output(bs);
  }
  if (template_position_ > 0) --template_position_;
}

void dos_line_input::start_over(std::uint8_t mark, dos_console& console) {
  console.output(mark);
  console.output(cr);
  console.output(lf);
  for (int i = 0; i < start_column_; ++i) console.output(' ');
  typed_.clear();
  widths_.clear();
  template_position_ = 0;
}

void dos_line_input::finish(std::span<std::uint8_t> memory, dos_console& console) {
  memory[record_.at(1)] = std::uint8_t(typed_.size());
  for (std::size_t i = 0; i < typed_.size(); ++i) memory[record_.at(2 + i)] = typed_[i];
  memory[record_.at(2 + typed_.size())] = cr;
  console.output(cr);  // only the CR: the cursor stays on the entry's row
  active_ = false;
}

// The next place after the present one where the template holds the character; size() if none.
std::size_t dos_line_input::find_in_template(std::uint8_t character) const {
  for (std::size_t i = template_position_ + 1; i < template_.size(); ++i)
    if (template_[i] == character) return i;
  return template_.size();
}

}  // namespace pc
