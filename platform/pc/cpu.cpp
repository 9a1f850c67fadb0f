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
#include <mutex>
#include <stdexcept>

#include "platform/pc/instruction_check.h"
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

// The ids a service's read takes: EAX and EFLAGS (left out by bit 5 of the index), then EBX, ECX
// and EDX by bits 0 to 2, DS by bit 3 and EIP and CS by bit 4.
struct service_read {
  std::array<int, 8> ids{};
  int count = 0;
};
constexpr std::array<service_read, 64> service_reads = [] {
  std::array<service_read, 64> plans{};
  for (unsigned choice = 0; choice < plans.size(); ++choice) {
    service_read& plan = plans[choice];
    auto add = [&](int id) { plan.ids[std::size_t(plan.count++)] = id; };
    add(UC_X86_REG_EAX);
    if (!(choice & 32)) add(UC_X86_REG_EFLAGS);
    if (choice & 1) add(UC_X86_REG_EBX);
    if (choice & 2) add(UC_X86_REG_ECX);
    if (choice & 4) add(UC_X86_REG_EDX);
    if (choice & 8) add(UC_X86_REG_DS);
    if (choice & 16) {
      add(UC_X86_REG_EIP);
      add(UC_X86_REG_CS);
    }
  }
  return plans;
}();

// Unicorn 2.0 aborts the whole process when it translates some encodings that a 386 refuses as
// invalid opcodes (a far call or jump through a register, FF /3 and FF /5 with a register operand).
// A guest program must never take the host down, so an abort inside uc_emu_start comes back to the
// thread's own landing and ends the run as a fault; the instance is not run again, only closed.
// The handler is the process's from the first processor on, so that machines on several threads
// never swap it under one another; an abort outside a run goes on to the default action.
thread_local sigjmp_buf* emulator_abort = nullptr;

void on_abort(int signal_number) {
  if (emulator_abort) siglongjmp(*emulator_abort, 1);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void shield_aborts() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction guard {};
    guard.sa_handler = on_abort;
    sigemptyset(&guard.sa_mask);
    sigaction(SIGABRT, &guard, nullptr);
  });
}

std::string hex(std::uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

cpu::cpu(std::span<std::uint8_t> memory)
    : memory_(memory), counted_chunks_((memory.size() >> chunk_bits) + 1) {
  for (std::size_t i = 0; i < io_values_.size(); ++i) io_pointers_[i] = &io_values_[i];
  shield_aborts();
  open_engine();
}

// A new Unicorn instance over the memory, with the hooks of this processor.
void cpu::open_engine() {
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK)
    throw std::runtime_error("cannot start the CPU emulator");
  if (uc_mem_map_ptr(uc_, 0, memory_.size(), UC_PROT_ALL,
                     const_cast<std::uint8_t*>(memory_.data())) != UC_ERR_OK) {
    uc_close(uc_);
    throw std::runtime_error("cannot map the PC's memory");
  }
  uc_hook hook;
  uc_hook_add(uc_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&cpu::block_hook), this, 1, 0);
  uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&cpu::interrupt_hook), this, 1, 0);
  uc_hook_add(uc_, &hook, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(&cpu::unmapped_hook), this,
              1, 0);
  if (uc_context_alloc(uc_, &fresh_state_) == UC_ERR_OK) uc_context_save(uc_, fresh_state_);
  if (flags_model_ != cpu_model::i386) answer_flags_as(flags_model_);
  if (write_watcher_) watch_writes(write_watcher_);
  std::size_t hooked = 0;
  for (auto& point : check_points_) {
    point.second.hook = 0;
    if (++hooked > hooked_points) continue;
    point.second.hook = hook_check_point(point.first, &point.second);
  }
  if (check_points_.size() > hooked_points) hook_check_point(~std::uint64_t{0}, nullptr);
}

// A point's own hook is handed the point, and needs no look-up; the hook over every instruction
// looks each one up.
std::size_t cpu::hook_check_point(std::uint64_t address, check_point* point) {
  uc_hook hook;
  bool all = address == ~std::uint64_t{0};
  if (point) {
    point->owner = this;
    uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&cpu::check_hook_at), point,
                address, address);
  } else {
    uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&cpu::check_hook), this,
                all ? 1 : address, all ? 0 : address);
  }
  check_hooks_.push_back(hook);
  return hook;
}

void cpu::reset(std::span<std::uint8_t> memory) {
  bool same_size = memory.size() == memory_.size();
  memory_ = memory;
  // Unicorn keeps the code it translated for programs gone until its buffer is full, some 40 KiB
  // a run of the viewer: a new instance now and then keeps memory flat.
  bool new_instance = aborted_ || !same_size || !fresh_state_ || ++resets_ >= resets_per_instance;
  // The points go before a new instance opens, which would hook every point still kept, and
  // their hooks before the points: a hook holds its point.
  if (!new_instance)
    for (std::size_t hook : check_hooks_) uc_hook_del(uc_, hook);
  check_hooks_.clear();
  check_points_.clear();
  if (new_instance) {
    resets_ = 0;
    close_engine();
    aborted_ = false;
    open_engine();
  } else {
    uc_mem_unmap(uc_, 0, memory_.size());
    if (uc_mem_map_ptr(uc_, 0, memory_.size(), UC_PROT_ALL, memory.data()) != UC_ERR_OK)
      throw std::runtime_error("cannot map the PC's memory");
    // Dropping the translations of the range costs microseconds; a whole flush, seconds.
    uc_ctl_remove_cache(uc_, 0, memory_.size());
    uc_context_restore(uc_, fresh_state_);
    flags_known_ = flags_assumed_ = false;
  }
  std::fill(block_counts_.begin(), block_counts_.end(), block_count{});
  counted_chunks_.assign((memory.size() >> chunk_bits) + 1, false);
  instructions_ = limit_ = slice_start_ = slice_end_ = stretch_end_ = 0;
  stop_requested_ = hook_stopped_ = fault_in_block_ = checks_added_ = false;
  last_address_ = hook_address_ = fault_address_ = 0;
  last_size_ = 0;
  last_count_ = 0;
  fault_detail_.clear();
  flags_pending_ = 0;
  widened_ = 0;
}

void cpu::close_engine() {
  if (fresh_state_) uc_context_free(fresh_state_);
  fresh_state_ = nullptr;
  if (uc_) uc_close(uc_);
  uc_ = nullptr;
  check_hooks_.clear();
  flags_hook_ = write_hook_ = 0;
}

// Unicorn aborted as it translated the block at CS:IP. The instance is closed and another takes
// its place, with the registers as they were; the first instruction of the block that this model
// refuses is what Unicorn could not translate, and the new instance runs up to it, not into it.
std::optional<std::uint64_t> cpu::recover_from_abort() {
  registers r = read();
  std::uint64_t at = linear_address(r.cs, r.ip());
  std::optional<std::uint64_t> refused;
  for (int n = 0; n < 64 && at < memory_.size(); ++n) {
    instruction_info info = read_instruction(
        memory_.subspan(at, std::min<std::size_t>(16, memory_.size() - at)), flags_model_);
    if (info.length == 0) break;
    if (info.refused) {
      refused = at;
      break;
    }
    at += info.length;
  }
  close_engine();
  open_engine();
  write_all(r);
  return refused;
}

cpu::~cpu() { close_engine(); }

registers cpu::read() const { return read_batch(uc_, register_ids); }

registers cpu::read_for_service(std::uint8_t general, bool with_ds, bool with_place,
                                bool control_flags_only) {
  // In one call, from ids laid out once for each choice and into values Unicorn is pointed at
  // once; each register costs Unicorn a walk through its switch, so the others are fetched only
  // as the service or a fault message needs them. EFLAGS costs the most, as Unicorn works the
  // status flags out from the last instruction that set them.
  flags_assumed_ = control_flags_only && flags_known_ && flags_model_ == cpu_model::i386;
  const service_read& plan = service_reads[(general & 7) | (with_ds ? 8 : 0) |
                                           (with_place ? 16 : 0) | (flags_assumed_ ? 32 : 0)];
  uc_reg_read_batch(uc_, const_cast<int*>(plan.ids.data()), io_pointers_.data(), plan.count);
  registers r;
  r.eax = std::uint32_t(io_values_[0]);
  int i = 1;
  r.eflags = flags_assumed_ ? flags_written_ : std::uint32_t(io_values_[i++]);
  if (general & 1) r.ebx = std::uint32_t(io_values_[i++]);
  if (general & 2) r.ecx = std::uint32_t(io_values_[i++]);
  if (general & 4) r.edx = std::uint32_t(io_values_[i++]);
  if (with_ds) r.ds = std::uint16_t(io_values_[i++]);
  if (with_place) {
    r.eip = std::uint32_t(io_values_[i++]);
    r.cs = std::uint16_t(io_values_[i]);
  }
  return r;
}

void cpu::read_flags(registers& r) {
  if (!flags_assumed_) return;
  flags_assumed_ = false;
  std::uint64_t value = 0;
  uc_reg_read(uc_, UC_X86_REG_EFLAGS, &value);
  r.eflags = std::uint32_t(value);
}

void cpu::read_general(registers& r, std::uint8_t which) const {
  if (which == 0) return;
  std::array<int, 3> ids;
  std::array<std::uint64_t, 3> values{};
  std::array<void*, 3> pointers;
  std::array<std::uint32_t*, 3> into;
  int n = 0;
  auto want = [&](int id, std::uint32_t& reg) {
    ids[n] = id;
    pointers[n] = &values[n];
    into[n] = &reg;
    ++n;
  };
  if (which & 1) want(UC_X86_REG_EBX, r.ebx);
  if (which & 2) want(UC_X86_REG_ECX, r.ecx);
  if (which & 4) want(UC_X86_REG_EDX, r.edx);
  uc_reg_read_batch(uc_, ids.data(), pointers.data(), n);
  for (int i = 0; i < n; ++i) *into[i] = std::uint32_t(values[i]);
}

std::uint16_t cpu::read_cs() const {
  std::uint64_t cs = 0;
  uc_reg_read(uc_, UC_X86_REG_CS, &cs);
  return std::uint16_t(cs);
}

std::optional<std::uint32_t> cpu::int_instruction(std::uint8_t number) const {
  std::uint64_t end = last_address_ + last_size_;
  if (last_size_ < 2 || end > memory_.size()) return std::nullopt;
  if (memory_[end - 2] != 0xCD || memory_[end - 1] != number) return std::nullopt;
  return std::uint32_t(end - 2);
}

void cpu::write_changed(const registers& before, const registers& after) {
  std::array<int, 8> ids;
  int n = 0;
  auto add = [&](int id, std::uint32_t old_value, std::uint32_t new_value) {
    if (old_value == new_value) return;
    ids[std::size_t(n)] = id;
    io_values_[std::size_t(n++)] = new_value;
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
  // Flags taken as last written stand for the status flags they do not know: they are written
  // whatever they compare to.
  if (flags_assumed_ || before.eflags != after.eflags) {
    ids[std::size_t(n)] = UC_X86_REG_EFLAGS;
    io_values_[std::size_t(n++)] = after.eflags;
  }
  flags_assumed_ = false;
  if (n) uc_reg_write_batch(uc_, ids.data(), io_pointers_.data(), n);
  // The processor's flags are these now, until an instruction that sets a control flag runs.
  flags_written_ = after.eflags;
  flags_known_ = true;
}

void cpu::write(const registers& r) {
  flags_known_ = flags_assumed_ = false;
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
  uc_err error = UC_ERR_OK;
  // No `until` address at first: a program may legitimately pass any address, so give one it
  // cannot reach.
  std::uint64_t until = ~std::uint64_t{0};
  std::optional<std::uint64_t> refused_at;
  for (;;) {
    registers start = read();
    std::uint64_t begin = linear_address(start.cs, start.ip());
    sigjmp_buf landing;
    emulator_abort = &landing;
    if (sigsetjmp(landing, 1) == 0)
      error = uc_emu_start(uc_, begin, until, 0, 0);
    else
      aborted_ = true;
    emulator_abort = nullptr;
    if (aborted_ && !refused_at) {
      refused_at = recover_from_abort();
      if (refused_at) {
        aborted_ = false;
        until = *refused_at;
        continue;
      }
    }
    if (aborted_ || !checks_added_) break;
    // The block hook found instructions to check in a block already translated without their
    // hooks: translate it again, from its start, and go on.
    checks_added_ = false;
    hook_stopped_ = false;
    uc_ctl_remove_cache(uc_, hook_address_, hook_address_ + last_size_);
    registers r = read();
    r.eip = std::uint32_t(hook_address_ - std::uint64_t(r.cs) * 16) & 0xFFFF;
    write_all(r);
  }
  if (aborted_) return {cpu_exit::other_error, aborted_detail()};
  if (fault_in_block_) count_to_fault();
  if (refused_at && error == UC_ERR_OK && !hook_stopped_ && !stop_requested_) {
    registers r = read();
    // The block cut short at the refused instruction counts it, as begun.
    if (linear_address(r.cs, r.ip()) == *refused_at) return {cpu_exit::invalid_opcode, {}};
  }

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
      // Unicorn leaves the start of the block in EIP.
      registers r = read();
      std::uint64_t at = unmapped_instruction(r);
      count_up_to(at);
      r.eip = std::uint32_t(at - std::uint64_t(r.cs) * 16) & 0xFFFF;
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
  // Every block Unicorn translated began with the block hook, which marked its bytes as counted,
  // so elsewhere there is nothing to drop: no translation, no count, no check. Data put back
  // beside code (the screen, the BIOS data, the stack) costs no walk through Unicorn's pages.
  if (!any_counted(begin, end)) return;
  uc_ctl_remove_cache(uc_, std::uint64_t(begin), std::uint64_t(end));
  // The instructions checked there may be others now; they are read again as they next run.
  for (auto point = check_points_.begin(); point != check_points_.end();) {
    if (point->first < begin || point->first >= end) {
      ++point;
      continue;
    }
    if (point->second.hook) {
      uc_hook_del(uc_, point->second.hook);
      std::erase(check_hooks_, point->second.hook);
    }
    point = check_points_.erase(point);
  }
  for (block_count& known : block_counts_)
    if (known.address + known.size > begin && known.address < end) known = block_count{};
}

void cpu::mark_counted(std::uint64_t address, std::uint32_t size) {
  std::uint64_t last = std::min<std::uint64_t>(address + size, memory_.size()) >> chunk_bits;
  for (std::uint64_t chunk = address >> chunk_bits; chunk <= last && chunk < counted_chunks_.size();
       ++chunk)
    counted_chunks_[chunk] = true;
}

bool cpu::any_counted(std::uint64_t begin, std::uint64_t end) const {
  if (end <= begin) return false;
  std::uint64_t last = std::min<std::uint64_t>(end - 1, memory_.size()) >> chunk_bits;
  for (std::uint64_t chunk = begin >> chunk_bits; chunk <= last && chunk < counted_chunks_.size();
       ++chunk)
    if (counted_chunks_[chunk]) return true;
  return false;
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
  block_count& known = block_counts_[block_slot(address)];
  if (known.address == address && known.size == size && known.head == head) return known.count;
  return learn_block(address, size, head, known);
}

std::uint64_t cpu::learn_block(std::uint64_t address, std::uint32_t size, std::uint64_t head,
                               block_count& known) {
  mark_counted(address, size);
  if (!checks_in_place(address, size)) return 0;
  uc_tb tb{};
  std::uint64_t count = uc_ctl_request_cache(uc_, address, &tb) == UC_ERR_OK ? tb.icount : 0;
  if (count == 0) return 1;
  bool keeps_control_flags = true;
  for (std::uint64_t at = address; at < address + size && at < memory_.size();) {
    auto bytes = memory_.subspan(at, std::min<std::size_t>(16, memory_.size() - at));
    instruction_info info = read_instruction(bytes, flags_model_);
    if (info.length == 0 || sets_control_flags(bytes)) {
      keeps_control_flags = false;
      break;
    }
    at += info.length;
  }
  known = {address, head, size, std::uint32_t(count), keeps_control_flags};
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
// This runs at every block: a block counted before, inside the slice and memory, with no look at
// the clock due, is counted here; everything else goes on to the rest of the hook.
void cpu::block_hook(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* self) {
  auto* c = static_cast<cpu*>(self);
  std::uint64_t head = 0;
  if (address + 8 <= c->memory_.size()) std::memcpy(&head, c->memory_.data() + address, 8);
  const block_count& known = c->block_counts_[block_slot(address)];
  if (known.address == address && known.size == size && known.head == head &&
      c->instructions_ + known.count <= c->limit_ && address + size <= memory_top &&
      c->blocks_to_clock_ != 0) [[likely]] {
    --c->blocks_to_clock_;
    c->flags_known_ &= known.keeps_control_flags;
    c->last_address_ = address;
    c->last_size_ = size;
    c->last_count_ = known.count;
    c->instructions_ += known.count;
    return;
  }
  c->block_start(uc, address, size);
}

void cpu::block_start(uc_struct* uc, std::uint64_t address, std::uint32_t size) {
  std::uint64_t count = block_instructions(address, size);
  if (count == 0) {
    checks_added_ = hook_stopped_ = true;
    hook_address_ = address;
    last_size_ = size;
    uc_emu_stop(uc);
    return;
  }
  last_address_ = address;
  last_size_ = size;
  last_count_ = count;
  const block_count& known = block_counts_[block_slot(address)];
  if (known.address != address || !known.keeps_control_flags) flags_known_ = false;
  bool outside = address + size > memory_top;
  bool late = false;
  if (blocks_to_clock_-- == 0) {
    blocks_to_clock_ = 256;
    if (time_limit_.count() > 0) late = std::chrono::steady_clock::now() >= deadline_;
  }
  // A slice shorter than the block it starts with still runs that block, or it would never get on.
  bool fits = instructions_ + count <= limit_ ||
              (instructions_ == slice_start_ && instructions_ + count <= stretch_end_);
  if (!outside && !late && fits) {
    instructions_ += count;
    return;
  }
  hook_stopped_ = true;
  hook_exit_ = outside                                ? cpu_exit::outside_memory
               : late                                 ? cpu_exit::time_spent
               : instructions_ + count > stretch_end_ ? cpu_exit::budget_spent
                                                      : cpu_exit::slice_spent;
  hook_address_ = address;
  fault_detail_ =
      "no RAM at linear address " + hex(std::max<std::uint64_t>(address, memory_top), 5) + "h";
  uc_emu_stop(uc);
}

// Reads the instructions of a block the processor has not run before. Those that are checked as
// they run get their code hook here; false when one was added, as the block was translated
// without it.
bool cpu::checks_in_place(std::uint64_t address, std::uint32_t size) {
  std::uint64_t cs = 0;
  uc_reg_read(uc_, UC_X86_REG_CS, &cs);
  bool in_place = true;
  for (std::uint64_t at = address; at < address + size && at < memory_.size();) {
    auto bytes = memory_.subspan(at, std::min<std::size_t>(16, memory_.size() - at));
    instruction_info info = read_instruction(bytes, flags_model_);
    widened_ |= widened_registers(bytes);
    std::uint64_t offset = at - cs * 16;
    check_kind kind;
    if (info.length == 0 || offset + info.length > 0x10000)
      kind = check_kind::past_code_end;
    else if (info.refused)
      kind = check_kind::refuse;
    else if (info.check_offset)
      kind = check_kind::offset;
    else {
      at += info.length;
      continue;
    }
    if (!check_points_.contains(at)) {
      check_point point{kind, std::uint16_t(cs), {}, 0xFF};
      if (kind == check_kind::offset) {
        point.operand = operand_of(bytes);
        point.inside_while_narrow = narrow_registers_keep_inside(point.operand);
        static constexpr int ids[8] = {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                                       UC_X86_REG_EBX, UC_X86_REG_ESP, UC_X86_REG_EBP,
                                       UC_X86_REG_ESI, UC_X86_REG_EDI};
        for (std::uint8_t i = 0; i < point.operand.count; ++i)
          for (std::int8_t reg :
               {point.operand.addresses[i].base, point.operand.addresses[i].index})
            if (reg >= 0) {
              point.read_ids[point.reads] = ids[reg];
              point.read_registers[point.reads++] = reg;
            }
      }
      std::size_t points = check_points_.size();
      check_point& added = check_points_.emplace(at, point).first->second;
      if (points < hooked_points)
        added.hook = hook_check_point(at, &added);
      else if (points == hooked_points)
        hook_check_point(~std::uint64_t{0}, nullptr);
      in_place = false;
    }
    if (kind != check_kind::offset) break;  // nothing after it runs
    at += info.length;
  }
  return in_place;
}

void cpu::stop_at(std::uint64_t address, cpu_exit why, std::string detail) {
  hook_stopped_ = true;
  hook_exit_ = why;
  hook_address_ = address;
  fault_detail_ = std::move(detail);
  count_up_to(address);
  uc_emu_stop(uc_);
}

// The block was counted whole as it began; of it, only the instructions before this one ran, and
// this one counts as begun. Counted from the bytes here: Unicorn would have to translate from
// this instruction, which may be one it cannot translate.
void cpu::count_up_to(std::uint64_t address) {
  if (address < last_address_ || address >= last_address_ + last_size_) return;
  std::uint64_t ran = 1;
  for (std::uint64_t at = last_address_; at < address; ++ran) {
    instruction_info info = read_instruction(
        memory_.subspan(at, std::min<std::size_t>(16, memory_.size() - at)), flags_model_);
    if (info.length == 0) break;
    at += info.length;
  }
  if (ran <= last_count_) instructions_ -= last_count_ - ran;
}

// The instruction of the last block whose memory operand, with the registers as they are at the
// fault, is the address that has no memory; the block's start if none is.
std::uint64_t cpu::unmapped_instruction(const registers& r) {
  std::uint64_t fs = 0, gs = 0;
  uc_reg_read(uc_, UC_X86_REG_FS, &fs);
  uc_reg_read(uc_, UC_X86_REG_GS, &gs);
  const std::uint64_t bases[] = {r.es * 16u, r.cs * 16u, r.ss * 16u, r.ds * 16u, fs * 16, gs * 16};
  const std::array<std::uint32_t, 8> general = {r.eax, r.ecx, r.edx, r.ebx,
                                                r.esp, r.ebp, r.esi, r.edi};
  std::uint64_t stack = r.ss * 16u + r.sp();
  for (std::uint64_t at = last_address_; at < last_address_ + last_size_;) {
    auto bytes = memory_.subspan(at, std::min<std::size_t>(16, memory_.size() - at));
    instruction_info info = read_instruction(bytes, flags_model_);
    if (info.length == 0) break;
    operand_form form = operand_of(bytes);
    for (std::uint8_t n = 0; n < form.count; ++n) {
      const address_form& a = form.addresses[n];
      std::uint64_t from = bases[int(a.segment)] + offset_of(a, general);
      if (unmapped_address_ + unmapped_size_ > from && unmapped_address_ < from + form.width)
        return at;
    }
    if (touches_stack(bytes) && unmapped_address_ + 16 >= stack && unmapped_address_ <= stack + 16)
      return at;
    at += info.length;
  }
  return last_address_;
}

void cpu::check_hook(uc_struct*, std::uint64_t address, std::uint32_t, void* self) {
  auto* c = static_cast<cpu*>(self);
  auto found = c->check_points_.find(address);
  if (found != c->check_points_.end()) c->check(address, found->second);
}

void cpu::check_hook_at(uc_struct*, std::uint64_t address, std::uint32_t, void* point) {
  const auto& p = *static_cast<const check_point*>(point);
  p.owner->check(address, p);
}

void cpu::check(std::uint64_t address, const check_point& point) {
  cpu* c = this;
  switch (point.kind) {
    case check_kind::refuse:
      c->stop_at(address, cpu_exit::invalid_opcode, {});
      return;
    case check_kind::past_code_end: {
      // The same linear address may be reached through another CS, where it lies inside.
      std::uint16_t cs = c->read_cs();
      std::uint64_t offset = address - std::uint64_t(cs) * 16;
      instruction_info info = read_instruction(
          c->memory_.subspan(address, std::min<std::size_t>(16, c->memory_.size() - address)),
          c->flags_model_);
      if (offset < 0x10000 && info.length && offset + info.length <= 0x10000) return;
      c->stop_at(address, cpu_exit::segment_fault,
                 "general protection fault (#GP): execution ran past offset FFFFh of CS " +
                     hex(cs, 4) + "h, at offset " + hex(offset, 4) + "h");
      return;
    }
    case check_kind::offset: {
      if (point.inside_while_narrow != 0xFF && !(c->widened_ & point.inside_while_narrow)) return;
      // Only the registers the addresses take, in one call.
      if (point.reads)
        uc_reg_read_batch(c->uc_, const_cast<int*>(point.read_ids.data()), io_pointers_.data(),
                          point.reads);
      std::array<std::uint32_t, 8> general{};
      for (std::uint8_t i = 0; i < point.reads; ++i)
        general[std::size_t(point.read_registers[i])] = std::uint32_t(io_values_[i]);
      offset_fault fault;
      if (!offset_faults(point.operand, general, fault)) return;
      std::string kind = fault.stack ? "stack fault (#SS)" : "general protection fault (#GP)";
      c->stop_at(address, cpu_exit::segment_fault,
                 kind + ": " + std::to_string(fault.bytes) + " bytes at offset " +
                     hex(fault.offset, fault.offset > 0xFFFF ? 8 : 4) + "h of " +
                     segment_name(fault.segment) + " reach past its 64 KiB");
      return;
    }
  }
}

void cpu::interrupt_hook(uc_struct*, std::uint32_t number, void* self) {
  auto* c = static_cast<cpu*>(self);
  if (c->interrupt_handler_) c->interrupt_handler_(std::uint8_t(number));
}

bool cpu::unmapped_hook(uc_struct*, int type, std::uint64_t address, int size, std::int64_t,
                        void* self) {
  auto* c = static_cast<cpu*>(self);
  // EIP is not kept exact at every access (a memory hook would make every access slow): the
  // instruction is found from the address when the run has stopped.
  c->unmapped_address_ = address;
  c->unmapped_size_ = std::uint32_t(size);
  const char* what = type == UC_MEM_FETCH_UNMAPPED   ? "instruction fetch"
                     : type == UC_MEM_WRITE_UNMAPPED ? "write"
                                                     : "read";
  c->fault_detail_ = std::string(what) + " of " + std::to_string(size) +
                     " bytes at linear address " + hex(address, 5) + "h, past the 1 MiB of memory";
  return false;
}

void cpu::write_hook(uc_struct*, int, std::uint64_t address, int size, std::int64_t, void* self) {
  auto* c = static_cast<cpu*>(self);
  if (c->write_watcher_) c->write_watcher_(std::uint32_t(address), std::uint32_t(size));
}

}  // namespace pc
