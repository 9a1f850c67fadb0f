// Interrupt dispatch: a switch on the interrupt, then on AH, each case one service. Whatever is not
// here stops the run with a message naming it.
#include <string>
#include <vector>

#include "binary/hex.h"
#include "platform/pc/dos_console.h"
#include "platform/pc/machine_impl.h"
#include "platform/pc/memory_access.h"
#include "platform/pc/register_contracts.h"

namespace pc {
namespace {

std::string hex2(unsigned value) { return binary::hex_digits(value & 0xFF, 2); }

std::string call_name(std::uint16_t key) {
  if (key == 0x2000) return "int20";
  return "int" + binary::hex_digits(key >> 8, 2, true) + "." +
         binary::hex_digits(key & 0xFF, 2, true);
}

service_outcome go_on() { return {}; }

// Of EBX, ECX and EDX (bits 1, 2 and 4), those a service must have read before it runs: the ones
// it takes, and the ones it or the scrambler changes in part, whose other bits must come back as
// they went in. A register left out is one the service neither reads nor changes. The video and
// keyboard services are called thousands of times a screen; the rest read all three.
std::uint8_t general_inputs(std::uint8_t number, std::uint8_t ah,
                            const register_contract* contract) {
  constexpr std::uint8_t bx = 1, cx = 2, dx = 4, all = bx | cx | dx;
  if (!contract) return all;
  std::uint8_t takes = all;
  if (number == 0x16) takes = 0;
  if (number == 0x10) switch (ah) {
      case 0x02:
        takes = bx | dx;  // page in BH, row and column in DX
        break;
      case 0x03:
      case 0x08:
      case 0x0F:
        takes = bx;  // the page in BH; BL, for 0Fh, which answers in BH alone
        break;
      case 0x09:
        takes = bx | cx;  // page and attribute in BX, count in CX
        break;
      case 0x0E:
        takes = 0;  // AL alone, on the active page
        break;
    }
  if ((contract->keeps & part_bx) != part_bx) takes |= bx;
  if ((contract->keeps & part_cx) != part_cx) takes |= cx;
  if ((contract->keeps & part_dx) != part_dx) takes |= dx;
  return takes;
}

// Files and devices return AX and the carry flag the DOS way.
void set_result(registers& r, dos_result result) {
  r.set_ax(result.value);
  r.set_flag(carry_flag, !result.ok);
}

// A NUL-ended DOS name at DS:DX; none when no NUL comes within the longest name DOS takes.
std::optional<std::string> read_name(std::span<const std::uint8_t> memory, far_pointer at) {
  std::string name;
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint8_t c = memory[at.at(i)];
    if (c == 0) return name;
    name.push_back(char(c));
  }
  return std::nullopt;
}

}  // namespace

service_outcome machine::impl::dispatch(std::uint8_t number, const registers& in, registers& r,
                                        bool repeated) {
  if (!repeated) call_counts.add(std::uint16_t(number << 8 | (number == 0x20 ? 0 : in.ah())));
  auto unsupported = [&] {
    std::string what =
        number == 0x20 ? "int 20h" : "int " + hex2(number) + "h AH=" + hex2(in.ah()) + "h";
    if (number == 0x00) what = "divide error (int 00h)";
    return service_outcome{service_outcome::fault, 0, "unsupported service " + what};
  };

  switch (number) {
    case 0x10:
      switch (in.ah()) {
        case 0x02:
          video.set_cursor(in.bh(), in.dh(), in.dl());
          return go_on();
        case 0x03:
          r.set_dx(std::uint16_t(video.cursor_row(in.bh()) << 8 | video.cursor_column(in.bh())));
          r.set_cx(0x0607);  // the colour adapter's underline cursor, lines 6 to 7
          return go_on();
        case 0x06:
          video.scroll_up({in.ch(), in.cl(), in.dh(), in.dl()}, in.al(), in.bh());
          return go_on();
        case 0x07:
          video.scroll_down({in.ch(), in.cl(), in.dh(), in.dl()}, in.al(), in.bh());
          return go_on();
        case 0x08: {
          cell c = video.read_cell(in.bh());
          r.set_ax(std::uint16_t(c.attribute << 8 | c.character));
          return go_on();
        }
        case 0x09:
          video.write_copies(in.bh(), in.al(), in.bl(), in.cx());
          return go_on();
        case 0x0E:
          video.teletype(in.al());
          return go_on();
        case 0x0F:
          r.set_ax(std::uint16_t(screen_columns << 8 | 0x03));  // mode 03h, 80 columns
          r.set_bx(in.bl());                                    // page 0 in BH
          return go_on();
      }
      return unsupported();

    case 0x16:
      switch (in.ah()) {
        case 0x00: {
          auto key = keys.take();
          if (!key) return {service_outcome::wait_for_key, 0, {}};
          restart_limits();
          r.set_ax(*key);
          return go_on();
        }
        case 0x01: {
          auto key = keys.peek();
          r.set_flag(zero_flag, !key);
          if (key) r.set_ax(*key);
          return go_on();
        }
      }
      return unsupported();

    case 0x20:
      return {service_outcome::end, 0, {}};

    case 0x21:
      switch (in.ah()) {
        case 0x02:
          console.output(in.dl());
          r.set_al(in.dl());
          return go_on();
        case 0x09:
          if (!print_string(memory, {in.ds, in.dx()}, console))
            return {service_outcome::fault, 0,
                    "print string (int 21h AH=09h): no \"$\" ends the text at DS:DX"};
          r.set_al('$');
          return go_on();
        case 0x0A:
          if (!repeated || !line_input.active())
            line_input.begin(memory, {in.ds, in.dx()}, video.cursor_column(0));
          switch (line_input.run(memory, keys, console)) {
            case dos_line_input::step::done:
              restart_limits();
              return go_on();
            case dos_line_input::step::needs_key:
              return {service_outcome::wait_for_key, 0, {}};
            case dos_line_input::step::break_pressed:
              // No int 23h handler is installed, so DOS ends the program with errorlevel 0.
              return {service_outcome::end, 0, "ended by Ctrl-C during line input, exit code 0"};
          }
          return go_on();
        case 0x30:
          r.set_ax(0x0005);  // DOS 5.00: major in AL, minor in AH
          r.set_bx(0x0000);  // OEM IBM, no serial number
          r.set_cx(0x0000);
          return go_on();
        case 0x3C:
        case 0x3D: {
          auto name = read_name(memory, {in.ds, in.dx()});
          if (!name) {
            set_result(r, {false, path_not_found});
          } else if (in.ah() == 0x3C) {
            set_result(r, files.create(*name, in.cx()));
          } else {
            set_result(r, files.open(*name, in.al()));
          }
          return go_on();
        }
        case 0x3E:
          set_result(r, files.close(in.bx()));
          return go_on();
        case 0x3F: {
          std::vector<std::uint8_t> bytes(in.cx());
          dos_result result = files.read(in.bx(), bytes);
          far_pointer into{in.ds, in.dx()};
          if (result.ok)
            for (std::uint32_t i = 0; i < result.value && i < bytes.size(); ++i)
              memory[into.at(i)] = bytes[i];
          set_result(r, result);
          return go_on();
        }
        case 0x40: {
          std::vector<std::uint8_t> bytes(in.cx());
          far_pointer from{in.ds, in.dx()};
          for (std::uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = memory[from.at(i)];
          set_result(r, files.write(in.bx(), bytes));
          return go_on();
        }
        case 0x4C:
          return {service_outcome::end, in.al(), {}};
      }
      return unsupported();
  }
  return unsupported();
}

statistics machine::impl::current_stats() const {
  statistics stats;
  stats.instructions = processor ? processor->instructions() : 0;
  call_counts.each(
      [&](std::uint16_t key, std::uint64_t count) { stats.calls[call_name(key)] = count; });
  return stats;
}

void machine::impl::handle_interrupt(std::uint8_t number) {
  // Where the `int` itself stands: at the end of the block just run, which it ended, so CS:IP is
  // fetched only when a message or a wait needs it; an exception reports its own place.
  std::optional<std::uint32_t> int_at = processor->int_instruction(number);
  // The registers a call needs are known once AH is. An `int` mostly calls the same service each
  // time: what its last call needed comes in the same read as AH, and the service found then
  // stands while AH is the same.
  call_site& site = call_sites[int_at ? (*int_at ^ (*int_at >> 7)) % call_sites.size() : 0];
  bool seen = int_at && site.at == *int_at && site.number == number;
  std::uint8_t guessed = seen ? site.general : 0x7;
  // The strict services set every status flag (scrambled, or as their answer), so of the flags
  // only the others are needed.
  registers r = processor->read_for_service(guessed, number == 0x21, !int_at, opts.strict_services);
  const register_contract* contract = site.contract;
  if (!seen || site.ah != r.ah()) {
    contract = contract_of(number, r.ah());
    std::uint8_t general = general_inputs(number, r.ah(), contract);
    processor->read_general(r, general & ~guessed);
    if (int_at) site = {*int_at, number, r.ah(), general, contract};
  }
  if (!contract) processor->read_flags(r);
  std::uint32_t at;
  if (int_at) {
    at = *int_at;
  } else {
    at = linear(r.cs, r.ip());
    processor->exception_at(at);
  }
  bool repeated = waiting_at && *waiting_at == at;
  waiting_at.reset();

  registers out = r;
  // A call that stops the slice leaves the scrambler as it was, so the values a program sees do
  // not depend on when its keys arrived.
  register_scrambler scrambler_before = scrambler;
  if (opts.strict_services && contract) scrambler.scramble(out, *contract);
  service_outcome outcome = dispatch(number, r, out, repeated);
  if (outcome.what == service_outcome::go_on) {
    processor->write_changed(r, out);
    // A file service may have waited on the host (a printer); the run's bounds hold there too.
    bool file_service = number == 0x21 && r.ah() >= 0x3C && r.ah() <= 0x40;
    if (!waits.cut_short() && !(file_service && waits.run_over())) return;
  } else if (outcome.what == service_outcome::wait_for_key) {
    scrambler = scrambler_before;
  }
  stop_after_call(outcome, at, int_at ? std::nullopt : std::optional<std::uint16_t>(r.cs));
}

void machine::impl::stop_after_call(const service_outcome& outcome, std::uint32_t at,
                                    std::optional<std::uint16_t> exception_cs) {
  auto place = [&] {
    std::uint16_t cs = exception_cs ? *exception_cs : processor->read_cs();
    return std::pair{cs, std::uint16_t(at - std::uint32_t(cs) * 16)};
  };
  switch (outcome.what) {
    case service_outcome::go_on: {
      auto [cs, ip] = place();
      stop = waits.stop_asked() ? run_result{stop_reason::stopped, 0,
                                             "stopped by the host at " + format_address(cs, ip)}
                                : run_result{stop_reason::fault, 0,
                                             time_limit_spent() + " at " + format_address(cs, ip) +
                                                 " (" + describe(processor->read()) + ")"};
      break;
    }
    case service_outcome::wait_for_key: {
      // Back onto the int: it runs again, as the same call, once a key is there.
      auto [cs, ip] = place();
      processor->set_ip(ip);
      processor->take_back_instruction();
      waiting_at = at;
      stop = run_result{stop_reason::waiting, 0, "waiting for a key at " + format_address(cs, ip)};
      break;
    }
    case service_outcome::end:
      stop = run_result{stop_reason::ended, outcome.exit_code,
                        outcome.message.empty()
                            ? "ended with exit code " + std::to_string(outcome.exit_code)
                            : outcome.message};
      break;
    case service_outcome::fault: {
      auto [cs, ip] = place();
      stop = run_result{stop_reason::fault, 0,
                        outcome.message + " at " + format_address(cs, ip) + " (" +
                            describe(processor->read()) + ")"};
      break;
    }
  }
  processor->stop();
}

}  // namespace pc
