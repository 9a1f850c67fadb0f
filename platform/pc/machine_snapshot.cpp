// Saving a machine and putting it back. Memory is kept as its pages that are not all zero (a
// program touches few of the 256), each page shared with another snapshot that holds the same
// bytes when asked, and put back page by page, only where it differs, so that the processor
// forgets the translated code of those bytes alone.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/machine_impl.h"

namespace pc {
namespace {

constexpr std::uint32_t page_size = 0x1000;
constexpr std::uint32_t page_count = memory_size / page_size;

using page_bytes = std::array<std::uint8_t, page_size>;
const page_bytes zero_page{};

bool all_zero(const std::uint8_t* page) {
  return std::memcmp(page, zero_page.data(), page_size) == 0;
}

}  // namespace

struct snapshot::data {
  std::vector<std::uint32_t> pages;                      // the numbers of the pages kept, ascending
  std::vector<std::shared_ptr<const page_bytes>> bytes;  // theirs
  registers cpu_registers;
  std::uint64_t instructions = 0;
  bios_keyboard keys;
  dos_line_input line_input;
  std::uint8_t console_column = 0;
  pc::call_counts call_counts;
  std::uint16_t psp = 0;
  register_scrambler scrambler;
  std::optional<run_result> stop;
  std::optional<run_result> final_result;
  std::optional<std::uint32_t> waiting_at;
};

snapshot::snapshot() = default;
snapshot::~snapshot() = default;
snapshot::snapshot(const snapshot&) = default;
snapshot& snapshot::operator=(const snapshot&) = default;

snapshot machine::save() const { return save(snapshot{}); }

snapshot machine::save(const snapshot& like) const {
  const impl& m = *impl_;
  if (!m.processor) throw std::logic_error("a machine without a program cannot be saved");
  auto d = std::make_shared<snapshot::data>();
  std::size_t other = 0;
  for (std::uint32_t p = 0; p < page_count; ++p) {
    const std::uint8_t* page = m.memory.data() + p * page_size;
    if (all_zero(page)) continue;
    d->pages.push_back(p);
    if (like.data_) {
      const snapshot::data& l = *like.data_;
      while (other < l.pages.size() && l.pages[other] < p) ++other;
      if (other < l.pages.size() && l.pages[other] == p &&
          std::memcmp(l.bytes[other]->data(), page, page_size) == 0) {
        d->bytes.push_back(l.bytes[other]);
        continue;
      }
    }
    auto copy = std::make_shared<page_bytes>();
    std::memcpy(copy->data(), page, page_size);
    d->bytes.push_back(std::move(copy));
  }
  d->cpu_registers = m.processor->read();
  d->instructions = m.processor->instructions();
  d->keys = m.keys;
  d->line_input = m.line_input;
  d->console_column = m.console.column();
  d->call_counts = m.call_counts;
  d->psp = m.psp;
  d->scrambler = m.scrambler;
  d->stop = m.stop;
  d->final_result = m.final_result;
  d->waiting_at = m.waiting_at;
  snapshot s;
  s.data_ = std::move(d);
  return s;
}

void machine::restore(const snapshot& saved) {
  impl& m = *impl_;
  if (!m.processor) throw std::logic_error("a snapshot is restored into a machine with a program");
  if (!saved.data_) throw std::logic_error("an empty snapshot cannot be restored");
  const snapshot::data& d = *saved.data_;
  std::size_t kept = 0;
  for (std::uint32_t p = 0; p < page_count; ++p) {
    std::uint8_t* page = m.memory.data() + p * page_size;
    const std::uint8_t* want = zero_page.data();
    if (kept < d.pages.size() && d.pages[kept] == p) want = d.bytes[kept++]->data();
    if (std::memcmp(page, want, page_size) == 0) continue;
    // Only the translations over the bytes that change: data beside code keeps the code's.
    std::uint32_t first = 0, last = page_size;
    while (page[first] == want[first]) ++first;
    while (page[last - 1] == want[last - 1]) --last;
    std::memcpy(page + first, want + first, last - first);
    m.processor->forget_code(p * page_size + first, p * page_size + last);
  }
  m.processor->write_all(d.cpu_registers);
  m.processor->set_instructions(d.instructions);
  m.keys = d.keys;
  m.line_input = d.line_input;
  m.console.set_column(d.console_column);
  m.call_counts = d.call_counts;
  m.psp = d.psp;
  m.scrambler = d.scrambler;
  m.stop = d.stop;
  m.final_result = d.final_result;
  m.waiting_at = d.waiting_at;
}

}  // namespace pc
