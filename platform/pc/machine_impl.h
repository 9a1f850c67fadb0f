// What a machine holds: memory, processor, BIOS and DOS state. Shared by machine.cpp and the
// interrupt dispatch; nothing outside platform/pc includes it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/pc/bios_keyboard.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/call_counts.h"
#include "platform/pc/cpu.h"
#include "platform/pc/dos_console.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/dos_line_input.h"
#include "platform/pc/machine.h"
#include "platform/pc/register_contracts.h"
#include "platform/pc/registers.h"
#include "platform/pc/service_waits.h"

namespace pc {

// What one service call leaves the run to do.
struct service_outcome {
  enum kind { go_on, wait_for_key, end, fault } what = go_on;
  int exit_code = 0;
  std::string message;
};

struct memory_deleter {
  void operator()(std::uint8_t* p) const;
};

struct machine::impl {
  explicit impl(options o);

  options opts;
  // Before files: the printer ports bound their waits by it.
  service_waits waits;
  std::unique_ptr<std::uint8_t[], memory_deleter> memory_buffer;
  std::span<std::uint8_t> memory;
  bios_video video;
  dos_console console{video};
  bios_keyboard keys;
  dos_line_input line_input;
  dos_files files;
  std::unique_ptr<cpu> processor;
  // Turned into names only when asked.
  pc::call_counts call_counts;
  std::uint16_t psp = 0;
  std::function<void(std::uint32_t, std::uint32_t)> write_watcher;
  register_scrambler scrambler;

  // Set by an interrupt that stops the slice.
  std::optional<run_result> stop;
  // A final result: an ended or faulted machine returns it again.
  std::optional<run_result> final_result;
  // The linear address of the int that waits for a key: when it runs again it is the same call.
  std::optional<std::uint32_t> waiting_at;

  // Per place of an `int`, by a hash of its address: the service its last call asked for (the
  // interrupt and AH), that service's contract and the EBX, ECX and EDX it needed.
  struct call_site {
    std::uint32_t at = ~std::uint32_t{0};
    std::uint8_t number = 0;
    std::uint8_t ah = 0;
    std::uint8_t general = 0;
    const register_contract* contract = nullptr;
  };
  std::array<call_site, 64> call_sites{};

  void handle_interrupt(std::uint8_t number);
  // What a call that does not simply go on leaves: the stop, with the place of the `int` at the
  // linear address at (in CS, or for an exception in exception_cs).
  [[gnu::noinline]] void stop_after_call(const service_outcome& outcome, std::uint32_t at,
                                         std::optional<std::uint16_t> exception_cs);
  // Reads the call from in and answers in out: out starts as in, or scrambled where the service's
  // contract lets it be.
  service_outcome dispatch(std::uint8_t number, const registers& in, registers& out, bool repeated);
  std::string describe(const registers& r) const;
  // A new stretch of the run's bounds, as the program takes a key.
  void restart_limits();
  std::string time_limit_spent() const;  // why a run that took too long stopped
  statistics current_stats() const;
};

}  // namespace pc
