// The processor: Unicorn in 16-bit mode over the machine's one 1 MiB buffer. Runs in bounded
// slices, counts instructions, hands every `int n` to the machine and turns CPU errors into stop
// kinds.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pc/cpu_model.h"
#include "platform/pc/instruction_check.h"
#include "platform/pc/registers.h"

struct uc_struct;
struct uc_context;

namespace pc {

enum class cpu_exit {
  stopped,         // an interrupt handler asked to stop
  budget_spent,    // the instruction budget of this stretch ran out
  time_spent,      // the wall-clock limit of this stretch ran out
  slice_spent,     // the instructions this run was asked for ran, and the program goes on
  outside_memory,  // execution reached an address with no RAM behind it (640 KiB and up)
  invalid_opcode,
  memory_fault,  // read or write of an address outside the 1 MiB
  halted,        // hlt with nothing to wake the processor
  // #GP or #SS: an offset past the 64 KiB of its segment, or code running past the end of CS
  segment_fault,
  other_error,
};

struct cpu_result {
  cpu_exit exit = cpu_exit::stopped;
  // for outside_memory, memory_fault, segment_fault and other_error: what and where
  std::string detail;
};

class cpu {
 public:
  // memory must stay alive and in place as long as the cpu; it is the processor's whole address
  // space.
  explicit cpu(std::span<std::uint8_t> memory);
  ~cpu();
  // Makes the processor new over this memory, as if just made, but keeps the emulator instance:
  // opening one costs more than a short run. The registers, the counts, the limits and what was
  // translated are forgotten; the handler, a write watcher and the model stay.
  void reset(std::span<std::uint8_t> memory);
  cpu(const cpu&) = delete;
  cpu& operator=(const cpu&) = delete;

  registers read() const;
  // What a service needs, and less to fetch at every interrupt: EAX (AH names the service), the
  // flags, those of EBX, ECX and EDX whose bits (1, 2, 4) are set in general and, when asked, DS
  // and CS:IP. The rest are left 0.
  // With control_flags_only (a service that sets every status flag itself), EFLAGS may come as
  // last written, when no instruction since could have changed a flag other than the status
  // flags: their values are then unknown, and write_changed writes the flags back whatever.
  registers read_for_service(std::uint8_t general, bool with_ds, bool with_place,
                             bool control_flags_only);
  // The true EFLAGS into r, where read_for_service took them as last written.
  void read_flags(registers& r);
  // EBX, ECX and EDX, each where its bit is set in which, into r.
  void read_general(registers& r, std::uint8_t which) const;
  std::uint16_t read_cs() const;
  // The linear address of the `int number` that ended the block just run, when that is what
  // raised the interrupt; none for an exception, raised by an instruction that is no `int`.
  std::optional<std::uint32_t> int_instruction(std::uint8_t number) const;
  // The general registers and flags that differ between the two, SI, DI and BP by their low words
  // alone; the rest is not touched.
  void write_changed(const registers& before, const registers& after);
  // The general registers and the flags; what a service hands back.
  void write(const registers& r);
  // Everything, segments and IP included: the loader's start and the return to an interrupt.
  void write_all(const registers& r);
  void set_ip(std::uint16_t ip);

  // Called at every `int n` (and CPU exception) with the number. It may call stop().
  void on_interrupt(std::function<void(std::uint8_t)> handler);
  // A stretch, from here to the next restart_limits(), may run budget instructions and, when
  // time_limit is above zero, about that long on the host clock (looked at every few hundred
  // blocks). Starts the first stretch.
  void set_limits(std::uint64_t budget, std::chrono::nanoseconds time_limit);
  // Starts a new stretch, as the program takes a key.
  void restart_limits();
  // Runs from CS:IP for at most slice instructions, or until the stretch's limits.
  cpu_result run(std::uint64_t slice);
  void stop();

  // Instructions run since the cpu was made, counted a translated block at a time and exact at
  // every stop; an instruction run again after a stop counts once more, so the machine takes back
  // the one an interrupt asked to repeat.
  std::uint64_t instructions() const { return instructions_; }
  void take_back_instruction() { --instructions_; }
  // For a machine put back where it stood: the count then, and a new stretch from there.
  void set_instructions(std::uint64_t count) {
    instructions_ = count;
    restart_limits();
  }
  // The translations of the code in [begin, end) are dropped: the host wrote over those bytes.
  void forget_code(std::uint32_t begin, std::uint32_t end);
  // The interrupt being handled is an exception raised by the instruction at this linear address,
  // not an `int n` (which ends its block): the count is corrected to that instruction at the stop.
  void exception_at(std::uint32_t linear);

  // Installs a write hook while a watcher is set; none costs nothing.
  void watch_writes(std::function<void(std::uint32_t, std::uint32_t)> watcher);

  // Shows the program the FLAGS of an older processor (older_flags.cpp); a 386 costs nothing.
  void answer_flags_as(cpu_model model);

 private:
  std::string aborted_detail() const;
  void open_engine();
  void close_engine();
  std::optional<std::uint64_t> recover_from_abort();
  void count_to_fault();
  std::uint64_t block_instructions(std::uint64_t address, std::uint32_t size);
  struct block_count;
  [[gnu::noinline]] std::uint64_t learn_block(std::uint64_t address, std::uint32_t size,
                                              std::uint64_t head, block_count& known);
  static std::uint64_t linear_address(std::uint16_t segment, std::uint16_t offset);
  static void block_hook(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* self);
  [[gnu::noinline]] void block_start(uc_struct* uc, std::uint64_t address, std::uint32_t size);
  static std::size_t block_slot(std::uint64_t address) {
    return (address ^ (address >> 12)) & (counted_blocks - 1);
  }
  static void interrupt_hook(uc_struct* uc, std::uint32_t number, void* self);
  static bool unmapped_hook(uc_struct* uc, int type, std::uint64_t address, int size,
                            std::int64_t value, void* self);
  static void flags_hook(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* self);
  static void write_hook(uc_struct* uc, int type, std::uint64_t address, int size,
                         std::int64_t value, void* self);
  static void check_hook(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* self);
  bool checks_in_place(std::uint64_t address, std::uint32_t size);
  void stop_at(std::uint64_t address, cpu_exit why, std::string detail);
  void count_up_to(std::uint64_t address);
  std::uint64_t unmapped_instruction(const registers& r);
  std::uint64_t unmapped_address_ = 0;  // the access with no memory behind it
  std::uint32_t unmapped_size_ = 0;

  std::span<const std::uint8_t> memory_;
  // Where Unicorn reads a service's registers into and writes them from, pointed at once.
  mutable std::array<std::uint64_t, 8> io_values_{};
  mutable std::array<void*, 8> io_pointers_{};
  // The flags as the last service wrote them (or read them and left them), and whether no block
  // run since can have changed any of them but the status flags.
  std::uint32_t flags_written_ = 0;
  bool flags_known_ = false;
  bool flags_assumed_ = false;  // the last read_for_service took them so
  struct block_count {
    std::uint64_t address = ~std::uint64_t{0};
    std::uint64_t head = 0;  // the block's first eight bytes
    std::uint32_t size = 0;
    std::uint32_t count = 0;
    bool keeps_control_flags = false;  // no POPF, IRET, CLI, STI, CLD or STD in the block
  };
  static constexpr std::size_t counted_blocks = 4096;  // a power of two, indexed by a mask
  std::vector<block_count> block_counts_ = std::vector<block_count>(counted_blocks);
  // The stretches of memory where a block was ever counted: forgetting code elsewhere (data
  // beside it, put back from a snapshot) need not look through the counts.
  static constexpr std::uint32_t chunk_bits = 8;
  std::vector<bool> counted_chunks_;
  void mark_counted(std::uint64_t address, std::uint32_t size);
  bool any_counted(std::uint64_t begin, std::uint64_t end) const;
  // The instructions that are checked as they run (an opcode the model lacks, an offset that can
  // pass its segment's end, code running past the end of CS), by linear address, each with a code
  // hook of its own; the block hook finds them in a block it has not seen, before it runs.
  enum class check_kind : std::uint8_t { refuse, offset, past_code_end };
  struct check_point {
    check_kind kind;
    std::uint16_t cs;
    operand_form operand;  // for check_kind::offset
    // The registers whose upper halves, while 0, keep the offsets inside; 0xFF for none.
    std::uint8_t inside_while_narrow = 0xFF;
    std::size_t hook = 0;  // its own code hook, if it has one
    cpu* owner = nullptr;  // for its own hook, which is handed the point
    // For check_kind::offset: the registers the addresses take, by Unicorn id and by number.
    std::uint8_t reads = 0;
    std::array<int, 4> read_ids{};
    std::array<std::int8_t, 4> read_registers{};
  };
  void check(std::uint64_t address, const check_point& point);
  static void check_hook_at(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* point);
  // The registers whose upper half an instruction run so far may have set: every instruction is
  // read before it first runs, so a register not here still has its upper half 0.
  std::uint8_t widened_ = 0;
  std::unordered_map<std::uint64_t, check_point> check_points_;
  std::vector<std::size_t> check_hooks_;
  uc_context* fresh_state_ = nullptr;  // the processor as the instance opened
  static constexpr int resets_per_instance = 64;
  int resets_ = 0;
  // Past this many, one hook over all of memory takes the place of a hook each: Unicorn looks at
  // every code hook for every instruction it translates.
  static constexpr std::size_t hooked_points = 256;
  // The code hook of the point at address, or with ~0 and no point, of every instruction.
  std::size_t hook_check_point(std::uint64_t address, check_point* point);
  bool checks_added_ = false;  // the block hook stopped the slice to translate a block again
  uc_struct* uc_ = nullptr;
  std::function<void(std::uint8_t)> interrupt_handler_;
  std::function<void(std::uint32_t, std::uint32_t)> write_watcher_;
  std::size_t write_hook_ = 0;
  std::uint64_t instructions_ = 0;
  std::uint64_t limit_ = 0;  // the lower of the two ends below
  std::uint64_t slice_start_ = 0;
  std::uint64_t slice_end_ = 0;
  std::uint64_t stretch_end_ = 0;
  std::uint64_t budget_ = 0;
  std::chrono::nanoseconds time_limit_{};
  std::chrono::steady_clock::time_point deadline_;
  std::uint32_t blocks_to_clock_ = 0;  // blocks left before the clock is read again
  bool stop_requested_ = false;
  // Set by the block hook when it stopped the slice itself: the block at this linear address has
  // not run.
  bool hook_stopped_ = false;
  cpu_exit hook_exit_ = cpu_exit::stopped;
  std::uint64_t hook_address_ = 0;
  std::uint64_t last_address_ = 0;  // linear address of the block the block hook saw last
  std::uint32_t last_size_ = 0;     // its bytes
  std::uint64_t last_count_ = 0;    // its instructions, all counted as it began
  // A fault from inside the last block, at this linear address: the instructions after it in the
  // block have not run.
  bool fault_in_block_ = false;
  std::uint64_t fault_address_ = 0;
  std::string fault_detail_;
  bool aborted_ = false;  // the emulator aborted inside a run; it is never entered again
  cpu_model flags_model_ = cpu_model::i386;
  std::size_t flags_hook_ = 0;
  std::uint8_t flags_pending_ = 0;  // the PUSHF or POPF opcode the last instruction was, or 0
};

}  // namespace pc
