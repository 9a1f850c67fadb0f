// The PC that runs a program file on the host: 1 MiB of memory, the MZ loader, a 386 in real mode
// (Unicorn), the BIOS video and keyboard services and the DOS services. The services touch only
// registers, memory and the key queue; a run hands its stop reason back, the devices their
// warnings, and the caller decides what to show.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/pc/cpu_model.h"
#include "platform/pc/load_error.h"
#include "platform/pc/memory_map.h"

namespace pc {

enum class stop_reason {
  waiting,  // the program waits for a key and the queue is empty; run() again after push_key
  ended,    // the program ended; exit_code holds its code
  fault,    // bad opcode, access outside memory, unsupported service, instruction budget spent
  stopped,  // the host asked the run to stop (set_stop_check); run() again goes on from there
};

struct run_result {
  stop_reason reason = stop_reason::waiting;
  int exit_code = 0;    // valid when ended
  std::string message;  // for a fault: what happened, with CS:IP and the registers
};

struct statistics {
  std::uint64_t instructions = 0;
  // Every interrupt service called, keyed "int10.02", "int16.00", "int21.0a", "int20": interrupt
  // and AH in lower-case hex.
  std::map<std::string, std::uint64_t> calls;
};

struct options {
  std::filesystem::path drive = ".";  // DOS files live here; no DOS name reaches outside it
  // DOS names keep their length, case and dots as typed, where DOS cuts them to upper-case 8.3.
  bool long_names = false;
  // Where the printer ports LPT1 to LPT3 deliver their bytes: "" for the port's own file in the
  // drive folder (LPT1.OUT to LPT3.OUT), a host file path (appended to), or "|command" to pipe into
  // a shell command. PRN is LPT1. See printer_port.h.
  std::array<std::string, 3> printers = {"", "", ""};
  // Instructions the program may run between two key reads (and from the start to the first);
  // spent means a hang.
  std::uint64_t instruction_budget = 500'000'000;
  // Host time the program may take between two key reads; zero for no limit. Stops a program that
  // is slow rather than long, such as one looping on a slow service.
  std::chrono::milliseconds time_limit{0};
  // How long a printer port waits for its file or command to take a write, and for its command to
  // end once its handle is closed (printer_port.h); never past the time limit above.
  std::chrono::milliseconds printer_write_limit{5000};
  std::chrono::milliseconds printer_end_limit{5000};
  // Strict services change what their contracts do not promise to keep (register_contracts.h): the
  // registers to scrambled values from this seed, and the status flags they do not answer in. A
  // program that runs here relies on nothing a real PC does not promise.
  bool strict_services = true;
  std::uint64_t scramble_seed = 1;
  cpu_model cpu = cpu_model::i386;  // the processor a program finds when it tests FLAGS
};

// A machine as it stood when saved: memory, registers, BIOS and DOS state, key queue and counts.
// Files and devices the program holds open are not part of it. Cheap to copy; one snapshot may be
// restored into many machines, in any thread.
class snapshot {
 public:
  snapshot();
  ~snapshot();
  snapshot(const snapshot&);
  snapshot& operator=(const snapshot&);

 private:
  friend class machine;
  struct data;
  std::shared_ptr<const data> data_;
};

class machine {
 public:
  explicit machine(options opts = {});
  ~machine();
  machine(const machine&) = delete;
  machine& operator=(const machine&) = delete;

  // Places the program the way DOS does, its PSP at segment 0800h, and makes the machine new:
  // memory, screen (blank, attribute 07h, cursor 0,0), statistics; keys already pushed stay. Throws
  // load_error with a one-line reason and leaves the machine as it was.
  void load(std::span<const std::uint8_t> program_file);

  // A key word as the BIOS read-key service returns it: scan code high, character low.
  void push_key(std::uint16_t key);
  std::size_t keys_waiting() const;

  // Runs until a stop; an ended or faulted machine returns the same result again. A program waiting
  // for a key (int 16h 00h, or int 21h 0Ah mid-entry) goes on from where it stopped.
  run_result run();

  // Runs as run() does, but returns none after at most `slice` instructions when by then the
  // program has neither stopped nor spent its budget; the next call goes on from there, within the
  // same budget. A front end polls its own input between slices.
  std::optional<run_result> run_slice(std::uint64_t slice);

  // save() needs a loaded program; restore() needs one too (any: its processor is reused) and
  // puts this machine where the saved one stood, so that it runs on from there as the saved one
  // would. Throws std::logic_error without a program, or for an empty snapshot.
  snapshot save() const;
  // As save(), the pages that are the same as like's held once for both.
  snapshot save(const snapshot& like) const;
  void restore(const snapshot& saved);

  // All of memory; the screen is at screen_address.
  std::span<const std::uint8_t> memory() const;
  std::span<std::uint8_t> memory();

  std::uint16_t psp_segment() const;
  int cursor_row() const;
  int cursor_column() const;
  // The counts since the last load, made afresh on every call (a copy, not a view that a run
  // updates).
  statistics stats() const;

  // Closes every file and device the program left open, as DOS does when a program ends: a printer
  // port's command gets the end of its input and is waited for (a bounded time, see
  // printer_port.h). For after the last run, so that what closing says reaches take_warnings; the
  // standard handles are opened afresh.
  void close_files();

  // The host's warnings since the last call, oldest first, one line each without a newline: a
  // printer port that went off line (the program was told "not ready") or whose command ended
  // badly, as "LPT1 (target): why". Nothing in the machine prints them.
  std::vector<std::string> take_warnings();

  // Asked between stretches of a run (about every million instructions) and every few
  // milliseconds while a service waits on the host; when it answers true the run stops with
  // stop_reason::stopped, a waiting service giving up at once. None (the default): never asked.
  void set_stop_check(std::function<bool()> check);

  // Called for every write by the program to memory (linear address, size), before it lands.
  void watch_writes(std::function<void(std::uint32_t address, std::uint32_t size)> watcher);

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace pc
