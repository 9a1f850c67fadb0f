// Unicorn set-up and the run loop of the processor.
#include "platform/pc/cpu.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/pc/memory_map.h"

namespace pc {
namespace {

constexpr std::array<int, 14> register_ids = {
    UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI,
    UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_EIP, UC_X86_REG_EFLAGS,
    UC_X86_REG_CS,  UC_X86_REG_DS,  UC_X86_REG_ES,  UC_X86_REG_SS,
};

void set_register(registers& r, int id, std::uint64_t value) {
  switch (id) {
    case UC_X86_REG_EAX:
      r.eax = std::uint32_t(value);
      break;
    case UC_X86_REG_EBX:
      r.ebx = std::uint32_t(value);
      break;
    case UC_X86_REG_ECX:
      r.ecx = std::uint32_t(value);
      break;
    case UC_X86_REG_EDX:
      r.edx = std::uint32_t(value);
      break;
    case UC_X86_REG_ESI:
      r.esi = std::uint32_t(value);
      break;
    case UC_X86_REG_EDI:
      r.edi = std::uint32_t(value);
      break;
    case UC_X86_REG_EBP:
      r.ebp = std::uint32_t(value);
      break;
    case UC_X86_REG_ESP:
      r.esp = std::uint32_t(value);
      break;
    case UC_X86_REG_EIP:
      r.eip = std::uint32_t(value);
      break;
    case UC_X86_REG_EFLAGS:
      r.eflags = std::uint32_t(value);
      break;
    case UC_X86_REG_CS:
      r.cs = std::uint16_t(value);
      break;
    case UC_X86_REG_DS:
      r.ds = std::uint16_t(value);
      break;
    case UC_X86_REG_ES:
      r.es = std::uint16_t(value);
      break;
    case UC_X86_REG_SS:
      r.ss = std::uint16_t(value);
      break;
  }
}

// The registers named by ids, in one call into Unicorn; the others stay 0.
template <std::size_t n>
registers read_batch(uc_engine* uc, const std::array<int, n>& ids) {
  std::array<std::uint64_t, n> values{};
  std::array<void*, n> pointers;
  for (std::size_t i = 0; i < n; ++i) pointers[i] = &values[i];
  uc_reg_read_batch(uc, const_cast<int*>(ids.data()), pointers.data(), int(n));
  registers r;
  for (std::size_t i = 0; i < n; ++i) set_register(r, ids[i], values[i]);
  return r;
}

// Unicorn 2.0 aborts the whole process when it translates some encodings that a 386 refuses as
// invalid opcodes (a far call or jump through a register, FF /3 and FF /5 with a register operand).
// A guest program must never take the host down, so an abort inside uc_emu_start comes back here
// and ends the run as a fault; the instance is not run again, only closed.
thread_local sigjmp_buf* emulator_abort = nullptr;

void on_abort(int signal_number) {
  if (emulator_abort) siglongjmp(*emulator_abort, 1);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

std::string hex(std::uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

cpu::cpu(std::span<std::uint8_t> memory) : memory_(memory) {
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK)
    throw std::runtime_error("cannot start the CPU emulator");
  if (uc_mem_map_ptr(uc_, 0, memory.size(), UC_PROT_ALL, memory.data()) != UC_ERR_OK) {
    uc_close(uc_);
    throw std::runtime_error("cannot map the PC's memory");
  }
  uc_hook hook;
  uc_hook_add(uc_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&cpu::block_hook), this, 1, 0);
  uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&cpu::interrupt_hook), this, 1, 0);
  uc_hook_add(uc_, &hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
              reinterpret_cast<void*>(&cpu::past_memory_hook), this, memory_size,
              ~std::uint64_t{0});
  uc_hook_add(uc_, &hook, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(&cpu::unmapped_hook), this,
              1, 0);
}

cpu::~cpu() { uc_close(uc_); }

registers cpu::read() const { return read_batch(uc_, register_ids); }

registers cpu::read_for_service(bool with_ds) const {
  // What a service may read: AX to DX, the flags, CS:IP and, for DOS, DS; the rest of the
  // registers are fetched only when a fault message needs them.
  static constexpr std::array<int, 8> ids = {UC_X86_REG_EAX, UC_X86_REG_EBX,    UC_X86_REG_ECX,
                                             UC_X86_REG_EDX, UC_X86_REG_EFLAGS, UC_X86_REG_EIP,
                                             UC_X86_REG_CS,  UC_X86_REG_DS};
  static constexpr std::array<int, 7> without_ds = {
      UC_X86_REG_EAX,    UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,
      UC_X86_REG_EFLAGS, UC_X86_REG_EIP, UC_X86_REG_CS};
  return with_ds ? read_batch(uc_, ids) : read_batch(uc_, without_ds);
}

void cpu::write_changed(const registers& before, const registers& after) {
  std::array<int, 8> ids;
  std::array<std::uint64_t, 8> values;
  std::array<void*, 8> pointers;
  int n = 0;
  auto add = [&](int id, std::uint32_t old_value, std::uint32_t new_value) {
    if (old_value == new_value) return;
    ids[n] = id;
    values[n] = new_value;
    pointers[n] = &values[n];
    ++n;
  };
  add(UC_X86_REG_EAX, before.eax, after.eax);
  add(UC_X86_REG_EBX, before.ebx, after.ebx);
  add(UC_X86_REG_ECX, before.ecx, after.ecx);
  add(UC_X86_REG_EDX, before.edx, after.edx);
  // Only the low words: read_for_service does not read these, and the 16-bit writes keep the
  // upper halves.
  add(UC_X86_REG_SI, before.esi & 0xFFFF, after.esi & 0xFFFF);
  add(UC_X86_REG_DI, before.edi & 0xFFFF, after.edi & 0xFFFF);
  add(UC_X86_REG_BP, before.ebp & 0xFFFF, after.ebp & 0xFFFF);
  add(UC_X86_REG_EFLAGS, before.eflags, after.eflags);
  if (n) uc_reg_write_batch(uc_, ids.data(), pointers.data(), n);
}

void cpu::write(const registers& r) {
  static constexpr std::array<int, 9> ids = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX,
                                             UC_X86_REG_EDX, UC_X86_REG_ESI, UC_X86_REG_EDI,
                                             UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_EFLAGS};
  std::array<std::uint64_t, ids.size()> values = {r.eax, r.ebx, r.ecx, r.edx,   r.esi,
                                                  r.edi, r.ebp, r.esp, r.eflags};
  std::array<void*, ids.size()> pointers;
  for (std::size_t i = 0; i < values.size(); ++i) pointers[i] = &values[i];
  uc_reg_write_batch(uc_, const_cast<int*>(ids.data()), pointers.data(), int(ids.size()));
}

void cpu::write_all(const registers& r) {
  static constexpr std::array<int, 4> segment_ids = {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES,
                                                     UC_X86_REG_SS};
  std::array<std::uint64_t, 4> segments = {r.cs, r.ds, r.es, r.ss};
  std::array<void*, 4> pointers = {&segments[0], &segments[1], &segments[2], &segments[3]};
  // Segments first, so that the IP written afterwards is taken relative to the new CS.
  uc_reg_write_batch(uc_, const_cast<int*>(segment_ids.data()), pointers.data(), 4);
  write(r);
  std::uint64_t ip = r.eip;
  uc_reg_write(uc_, UC_X86_REG_EIP, &ip);
}

void cpu::set_ip(std::uint16_t ip) {
  std::uint64_t value = ip;
  uc_reg_write(uc_, UC_X86_REG_EIP, &value);
}

void cpu::on_interrupt(std::function<void(std::uint8_t)> handler) {
  interrupt_handler_ = std::move(handler);
}

void cpu::stop() {
  stop_requested_ = true;
  uc_emu_stop(uc_);
}

namespace {

std::uint64_t saturated_sum(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

}  // namespace

void cpu::set_limits(std::uint64_t budget, std::chrono::nanoseconds time_limit) {
  budget_ = budget;
  time_limit_ = time_limit;
  restart_limits();
}

void cpu::restart_limits() {
  stretch_end_ = saturated_sum(instructions_, budget_);
  limit_ = std::min(slice_end_, stretch_end_);
  if (time_limit_.count() > 0) deadline_ = std::chrono::steady_clock::now() + time_limit_;
}

cpu_result cpu::run(std::uint64_t slice) {
  if (aborted_) return {cpu_exit::other_error, aborted_detail()};
  stop_requested_ = false;
  hook_stopped_ = false;
  fault_in_block_ = false;
  fault_detail_.clear();
  slice_start_ = instructions_;
  slice_end_ = saturated_sum(instructions_, slice);
  limit_ = std::min(slice_end_, stretch_end_);
  blocks_to_clock_ = 0;
  registers start = read();
  std::uint64_t begin = linear_address(start.cs, start.ip());
  // No `until` address: a program may legitimately pass any address, so give one it cannot reach.
  uc_err error = UC_ERR_OK;
  {
    struct sigaction guard {
    }, previous{};
    guard.sa_handler = on_abort;
    sigemptyset(&guard.sa_mask);
    sigaction(SIGABRT, &guard, &previous);
    sigjmp_buf landing;
    emulator_abort = &landing;
    if (sigsetjmp(landing, 1) == 0)
      error = uc_emu_start(uc_, begin, ~std::uint64_t{0}, 0, 0);
    else
      aborted_ = true;
    emulator_abort = nullptr;
    sigaction(SIGABRT, &previous, nullptr);
  }
  if (aborted_) return {cpu_exit::other_error, aborted_detail()};
  if (fault_in_block_) count_to_fault();

  if (hook_stopped_) {
    // Unicorn leaves the linear address in EIP when a code hook stops it; put CS:IP back.
    registers r = read();
    r.eip = std::uint32_t(hook_address_ - std::uint64_t(r.cs) * 16) & 0xFFFF;
    write_all(r);
    return {hook_exit_, fault_detail_};
  }
  if (stop_requested_) return {cpu_exit::stopped, {}};
  switch (error) {
    case UC_ERR_OK:
      return {cpu_exit::halted, {}};
    case UC_ERR_INSN_INVALID:
      return {cpu_exit::invalid_opcode, {}};
    case UC_ERR_READ_UNMAPPED:
    case UC_ERR_WRITE_UNMAPPED: {
      // Unicorn leaves the start of the block in EIP; the unmapped hook saw the instruction.
      registers r = read();
      r.eip = std::uint32_t(fault_address_ - std::uint64_t(r.cs) * 16) & 0xFFFF;
      write_all(r);
      return {cpu_exit::memory_fault, fault_detail_};
    }
    case UC_ERR_FETCH_UNMAPPED:
      // Code running on through the top of memory: the block is refused before its first
      // instruction.
      return {cpu_exit::outside_memory, fault_detail_};
    default:
      return {cpu_exit::other_error, uc_strerror(error)};
  }
}

void cpu::forget_code(std::uint32_t begin, std::uint32_t end) {
  uc_ctl_remove_cache(uc_, std::uint64_t(begin), std::uint64_t(end));
}

void cpu::exception_at(std::uint32_t linear) {
  fault_address_ = linear;
  fault_in_block_ = true;
}

// Unicorn knows a block's count but finding the block costs more than running it, so the counts
// are kept here, in a direct-mapped table. An entry holds the block's size and first eight bytes,
// so a block the program rewrote is counted afresh.
std::uint64_t cpu::block_instructions(std::uint64_t address, std::uint32_t size) {
  std::uint64_t head = 0;
  if (address + 8 <= memory_.size()) std::memcpy(&head, memory_.data() + address, 8);
  block_count& known = block_counts_[(address ^ (address >> 12)) % block_counts_.size()];
  if (known.address == address && known.size == size && known.head == head) return known.count;
  uc_tb tb{};
  std::uint64_t count = uc_ctl_request_cache(uc_, address, &tb) == UC_ERR_OK ? tb.icount : 0;
  if (count == 0) return 1;
  known = {address, head, size, std::uint32_t(count)};
  return count;
}

// The block hook counted the whole block, but a fault inside it ran only the instructions up to
// the faulting one (counted, as the instruction began). The block that Unicorn translates from the
// faulting instruction ends where the faulted block ends, so the instructions of the faulted block
// from there on, the faulting one aside, are that block's count less one.
void cpu::count_to_fault() {
  fault_in_block_ = false;
  if (fault_address_ < last_address_ || fault_address_ >= last_address_ + last_size_) return;
  uc_tb rest{};
  if (uc_ctl_request_cache(uc_, fault_address_, &rest) != UC_ERR_OK) return;
  if (rest.icount == 0 || rest.icount > last_count_) return;
  instructions_ -= rest.icount - 1;
}

std::string cpu::aborted_detail() const {
  return "the CPU emulator could not translate the code that follows linear address " +
         hex(last_address_, 5) +
         "h (an encoding the 386 refuses, such as a far call through a register)";
}

std::uint64_t cpu::linear_address(std::uint16_t segment, std::uint16_t offset) {
  return std::uint64_t(segment) * 16 + offset;
}

void cpu::watch_writes(std::function<void(std::uint32_t, std::uint32_t)> watcher) {
  write_watcher_ = std::move(watcher);
  if (write_watcher_ && !write_hook_) {
    uc_hook hook;
    uc_hook_add(uc_, &hook, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&cpu::write_hook), this, 1,
                0);
    write_hook_ = hook;
  } else if (!write_watcher_ && write_hook_) {
    uc_hook_del(uc_, write_hook_);
    write_hook_ = 0;
  }
}

// Counts a translated block's instructions as it starts, which costs one call per block where a
// hook on every instruction costs one per instruction. A block is straight-line code whose only
// exit from the middle is a fault, so the count is exact at every stop but a fault inside a block.
// A block that would pass the budget, or that lies past conventional memory, is stopped before its
// first instruction runs.
void cpu::block_hook(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* self) {
  auto* c = static_cast<cpu*>(self);
  std::uint64_t count = c->block_instructions(address, size);
  c->last_address_ = address;
  c->last_size_ = size;
  c->last_count_ = count;
  bool outside = address + size > memory_top;
  bool late = false;
  if (c->time_limit_.count() > 0 && c->blocks_to_clock_-- == 0) {
    c->blocks_to_clock_ = 256;
    late = std::chrono::steady_clock::now() >= c->deadline_;
  }
  // A slice shorter than the block it starts with still runs that block, or it would never get on.
  bool fits = c->instructions_ + count <= c->limit_ ||
              (c->instructions_ == c->slice_start_ && c->instructions_ + count <= c->stretch_end_);
  if (!outside && !late && fits) {
    c->instructions_ += count;
    return;
  }
  c->hook_stopped_ = true;
  c->hook_exit_ = outside                                      ? cpu_exit::outside_memory
                  : late                                       ? cpu_exit::time_spent
                  : c->instructions_ + count > c->stretch_end_ ? cpu_exit::budget_spent
                                                               : cpu_exit::slice_spent;
  c->hook_address_ = address;
  c->fault_detail_ =
      "no RAM at linear address " + hex(std::max<std::uint64_t>(address, memory_top), 5) + "h";
  uc_emu_stop(uc);
}

void cpu::interrupt_hook(uc_struct*, std::uint32_t number, void* self) {
  auto* c = static_cast<cpu*>(self);
  if (c->interrupt_handler_) c->interrupt_handler_(std::uint8_t(number));
}

bool cpu::unmapped_hook(uc_struct* uc, int type, std::uint64_t address, int size, std::int64_t,
                        void* self) {
  auto* c = static_cast<cpu*>(self);
  // Exact here only because a memory hook is installed (see past_memory_hook); a linear address.
  std::uint64_t eip = 0;
  uc_reg_read(uc, UC_X86_REG_EIP, &eip);
  c->fault_address_ = eip;
  c->fault_in_block_ = true;
  const char* what = type == UC_MEM_FETCH_UNMAPPED   ? "instruction fetch"
                     : type == UC_MEM_WRITE_UNMAPPED ? "write"
                                                     : "read";
  c->fault_detail_ = std::string(what) + " of " + std::to_string(size) +
                     " bytes at linear address " + hex(address, 5) + "h, past the 1 MiB of memory";
  return false;
}

// Never called for the program's own memory. Its presence makes Unicorn keep EIP exact at every
// memory access, so that the unmapped hook learns which instruction faulted.
void cpu::past_memory_hook(uc_struct*, int, std::uint64_t, int, std::int64_t, void*) {}

void cpu::write_hook(uc_struct*, int, std::uint64_t address, int size, std::int64_t, void* self) {
  auto* c = static_cast<cpu*>(self);
  if (c->write_watcher_) c->write_watcher_(std::uint32_t(address), std::uint32_t(size));
}

}  // namespace pc
