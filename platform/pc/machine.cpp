// The machine: memory, loading, the run loop and its stops.
#include "platform/pc/machine.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/pc/dos_console.h"
#include "platform/pc/loader.h"
#include "platform/pc/machine_impl.h"
#include "platform/pc/memory_access.h"

namespace pc {
namespace {

// Whole zeroed pages, as Unicorn maps them, from the kernel: a page the program never touches costs
// nothing, where clearing 1 MiB would fault in every page at each load.
std::unique_ptr<std::uint8_t[], memory_deleter> allocate_memory() {
  void* p = mmap(nullptr, memory_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return std::unique_ptr<std::uint8_t[], memory_deleter>(static_cast<std::uint8_t*>(p));
}

}  // namespace

void memory_deleter::operator()(std::uint8_t* p) const { munmap(p, memory_size); }

machine::impl::impl(options o)
    : opts(std::move(o)),
      memory_buffer(allocate_memory()),
      memory(memory_buffer.get(), memory_size),
      video(memory),
      files(
          opts.drive, opts.printers, [this](std::uint8_t c) { console.output(c); }, opts.long_names,
          printer_limits{opts.printer_write_limit, opts.printer_end_limit}, &waits) {
  video.reset();
}

std::string machine::impl::describe(const registers& r) const {
  char text[160];
  std::snprintf(
      text, sizeof text,
      "AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X BP=%04X SP=%04X DS=%04X ES=%04X SS=%04X "
      "FLAGS=%04X",
      r.ax(), r.bx(), r.cx(), r.dx(), unsigned(r.esi & 0xFFFF), unsigned(r.edi & 0xFFFF),
      unsigned(r.ebp & 0xFFFF), r.sp(), r.ds, r.es, r.ss, unsigned(r.eflags & 0xFFFF));
  return text;
}

void machine::impl::restart_limits() {
  processor->restart_limits();
  waits.restart();
}

std::string machine::impl::time_limit_spent() const {
  return "time limit of " + std::to_string(opts.time_limit.count()) +
         " ms spent since the last key, the program does not stop or wait for a key in time";
}

machine::machine(options opts) : impl_(std::make_unique<impl>(std::move(opts))) {}

machine::~machine() = default;

void machine::load(std::span<const std::uint8_t> program_file) {
  // Load into fresh memory first, so a refused file leaves the machine as it was.
  auto fresh = allocate_memory();
  std::span<std::uint8_t> fresh_memory(fresh.get(), memory_size);
  bios_video(fresh_memory).reset();
  registers start = load_program(program_file, fresh_memory, default_psp_segment);

  impl& m = *impl_;
  // One emulator instance for every program the machine loads, made new over the new memory.
  if (m.processor) {
    m.processor->reset(fresh_memory);
  } else {
    m.processor = std::make_unique<cpu>(fresh_memory);
    m.processor->on_interrupt([&m](std::uint8_t number) { m.handle_interrupt(number); });
  }
  m.memory_buffer = std::move(fresh);
  m.memory = fresh_memory;
  m.video.attach(m.memory);
  m.psp = default_psp_segment;
  m.processor->write_all(start);
  m.processor->set_limits(m.opts.instruction_budget, m.opts.time_limit);
  m.waits.set_time_limit(m.opts.time_limit);
  m.processor->answer_flags_as(m.opts.cpu);
  if (m.write_watcher) m.processor->watch_writes(m.write_watcher);
  m.call_counts.clear();
  m.line_input = dos_line_input{};
  m.console.reset();
  m.scrambler = register_scrambler(m.opts.scramble_seed);
  m.stop.reset();
  m.final_result.reset();
  m.waiting_at.reset();
}

void machine::push_key(std::uint16_t key) { impl_->keys.push(key); }

std::size_t machine::keys_waiting() const { return impl_->keys.waiting(); }

run_result machine::run() {
  // A run the host may stop goes in stretches, so that the question is asked often enough.
  constexpr std::uint64_t stretch = 1 << 20;
  if (!impl_->waits.has_stop_check()) return *run_slice(std::numeric_limits<std::uint64_t>::max());
  for (;;) {
    if (std::optional<run_result> result = run_slice(stretch)) return *result;
    if (impl_->waits.stop_requested()) {
      registers r = impl_->processor->read();
      return {stop_reason::stopped, 0, "stopped by the host at " + format_address(r.cs, r.ip())};
    }
  }
}

std::optional<run_result> machine::run_slice(std::uint64_t slice_length) {
  impl& m = *impl_;
  if (m.final_result) return *m.final_result;
  if (!m.processor) return run_result{stop_reason::fault, 0, "no program loaded"};

  m.stop.reset();
  // A run that goes on from a key wait starts a new stretch, whatever the key did.
  if (m.waiting_at) m.restart_limits();
  cpu_result slice = m.processor->run(slice_length);
  if (slice.exit == cpu_exit::slice_spent) return std::nullopt;
  if (slice.exit == cpu_exit::stopped && m.stop) {
    if (m.stop->reason != stop_reason::waiting && m.stop->reason != stop_reason::stopped)
      m.final_result = m.stop;
    return *m.stop;
  }

  registers r = m.processor->read();
  std::string at = format_address(r.cs, r.ip());
  std::string what;
  switch (slice.exit) {
    case cpu_exit::budget_spent:
      what = "instruction budget of " + std::to_string(m.opts.instruction_budget) +
             " spent, the program does not stop or wait for a key";
      break;
    case cpu_exit::time_spent:
      what = m.time_limit_spent();
      break;
    case cpu_exit::outside_memory:
      what = "execution left conventional memory (" + slice.detail + ")";
      break;
    case cpu_exit::invalid_opcode: {
      char bytes[32];
      std::uint32_t p = linear(r.cs, r.ip());
      std::snprintf(bytes, sizeof bytes, "%02X %02X %02X", m.memory[p],
                    m.memory[(p + 1) % memory_size], m.memory[(p + 2) % memory_size]);
      what = std::string("bad opcode (bytes ") + bytes + ")";
      break;
    }
    case cpu_exit::memory_fault:
      what = "memory access outside memory: " + slice.detail;
      break;
    case cpu_exit::halted:
      what = "the processor halted (hlt) with nothing to wake it";
      break;
    case cpu_exit::segment_fault:
      what = slice.detail;
      break;
    case cpu_exit::stopped:
    case cpu_exit::slice_spent:
    case cpu_exit::other_error:
      what = "CPU error: " + slice.detail;
      break;
  }
  m.final_result =
      run_result{stop_reason::fault, 0, what + " at " + at + " (" + m.describe(r) + ")"};
  return *m.final_result;
}

std::span<const std::uint8_t> machine::memory() const { return impl_->memory; }

std::span<std::uint8_t> machine::memory() { return impl_->memory; }

std::uint16_t machine::psp_segment() const { return impl_->psp; }

int machine::cursor_row() const { return impl_->video.cursor_row(0); }

int machine::cursor_column() const { return impl_->video.cursor_column(0); }

statistics machine::stats() const { return impl_->current_stats(); }

void machine::close_files() { impl_->files.close_all(); }

std::vector<std::string> machine::take_warnings() { return impl_->files.take_warnings(); }

void machine::set_stop_check(std::function<bool()> check) {
  impl_->waits.set_stop_check(std::move(check));
}

void machine::watch_writes(std::function<void(std::uint32_t address, std::uint32_t size)> watcher) {
  impl_->write_watcher = std::move(watcher);
  if (impl_->processor) impl_->processor->watch_writes(impl_->write_watcher);
}

}  // namespace pc
