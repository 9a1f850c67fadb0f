// Wall-time figures on this host. Each is the median of repeated samples; they vary from run to run
// and machine to machine, unlike the emulated work.
#include "bench/host_timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bench/wall_clock.h"
#include "document/encoding.h"
#include "document/program_file.h"
#include "document/validation.h"

extern char** environ;

namespace bench {
namespace {

nlohmann::json timed(double value, const char* unit, std::size_t samples) {
  return {{"value", value}, {"unit", unit}, {"samples", samples}};
}

row process_start_row(const host_inputs& in) {
  const char* label = "foliant run --dump json, start to first key wait";
  if (!in.foliant) return {"process_start", label, nullptr, in.foliant_problem};
  if (!in.guide) return {"process_start", label, nullptr, "no guide program file"};
  std::vector<double> times;
  for (int i = 0; i < in.samples; ++i) {
    auto sample = run_process({in.foliant->string(), "run", in.guide->string(), "--dump", "json"});
    if (!sample) return {"process_start", label, nullptr, "cannot start " + in.foliant->string()};
    bool waiting = WIFEXITED(sample->status) && WEXITSTATUS(sample->status) == 0 &&
                   sample->output.find("\"state\":\"waiting\"") != std::string::npos;
    if (!waiting) return {"process_start", label, nullptr, "the run did not stop at a key wait"};
    times.push_back(sample->ms);
  }
  return {"process_start", label, timed(median(times), "ms", times.size()),
          "process spawn to exit, the dump printed; largest " +
              std::to_string(int(largest(times))) + " ms"};
}

// 150 lines of 398 characters each, a colour code and a few letters outside ASCII in every line:
// 60 000 bytes of text with CR LF, in few enough lines that the line table fits beside it. Every
// character becomes one code page 437 byte.
std::string sixty_kb_source() {
  const std::string words =
      "Foliant shows a document on any PC: the reader pages with PgUp and PgDn, searches with F "
      "and C, "
      "jumps with F1 to F10 and prints with T. Caf\u00e9, na\u00efve, \u00a7 12 \u2500\u2500 ";
  std::string source;
  for (int line = 0; line < 150; ++line) {
    std::string body = "~0" + std::string(1, "ABCDEF"[line % 6]);
    std::size_t characters = 3;
    for (std::size_t i = 0; characters < 398; ++characters) {
      // One whole UTF-8 sequence: its lead byte and the continuation bytes after it.
      do {
        body += words[i];
        i = (i + 1) % words.size();
      } while ((static_cast<unsigned char>(words[i]) & 0xC0) == 0x80);
    }
    source += body + "\n";
  }
  return source;
}

row build_row(int samples) {
  const char* label = "build a 60 KB document in-process";
  std::string source = sixty_kb_source();
  std::span<const std::uint8_t> source_bytes(reinterpret_cast<const std::uint8_t*>(source.data()),
                                             source.size());
  const std::string title_text = "A sixty-kilobyte document";
  std::vector<std::uint8_t> title(title_text.begin(), title_text.end());
  std::vector<double> times;
  std::size_t text_bytes = 0, file_bytes = 0;
  try {
    for (int i = 0; i < samples; ++i) {
      auto started = wall_clock::now();
      auto text = document::decode_document(source_bytes, document::text_encoding::utf8);
      if (!text.errors.empty() || document::has_errors(document::validate_document(text.bytes)))
        return {"build_60kb", label, nullptr, "the generated document breaks a rule"};
      auto file = document::build_program_file(title, text.bytes);
      times.push_back(milliseconds(wall_clock::now() - started));
      text_bytes = text.bytes.size();
      file_bytes = file.size();
    }
  } catch (const std::exception& error) {
    return {"build_60kb", label, nullptr, error.what()};
  }
  return {"build_60kb", label, timed(median(times), "ms", times.size()),
          "UTF-8 decode, validation and assembly of " + std::to_string(text_bytes) +
              " bytes in 150 lines; file " + std::to_string(file_bytes) + " bytes"};
}

}  // namespace

std::optional<process_sample> run_process(const std::vector<std::string>& argv, bool errors_too) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  if (errors_too)
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  process_sample sample;
  auto started = wall_clock::now();
  pid_t pid = -1;
  int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (failed != 0) {
    close(out[0]);
    return std::nullopt;
  }
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    sample.output.append(buffer, std::size_t(n));
  }
  close(out[0]);
  struct rusage usage {};
  wait4(pid, &sample.status, 0, &usage);
  sample.ms = milliseconds(wall_clock::now() - started);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
  sample.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  return sample;
}

section host_section(const host_inputs& in, const emulated_figures& emulated) {
  section s{"host",
            "Host (wall time on this machine)",
            {{"value", "value", 2}, {"unit", "unit"}, {"samples", "samples"}},
            {}};
  s.rows.push_back(process_start_row(in));
  if (emulated.page_down_seconds.empty()) {
    s.rows.push_back(
        {"key_to_wait_page_down", "PgDn, key to next key wait", nullptr, emulated.problem});
  } else {
    std::vector<double> page_down, down;
    for (double t : emulated.page_down_seconds) page_down.push_back(t * 1000);
    for (double t : emulated.line_down_seconds) down.push_back(t * 1000);
    s.rows.push_back({"key_to_wait_page_down", "PgDn, key to next key wait (in-process)",
                      timed(median(page_down), "ms", page_down.size()), "every page of the guide"});
    s.rows.push_back({"key_to_wait_down", "Down, key to next key wait (in-process)",
                      timed(median(down), "ms", down.size()), "every line of the guide"});
    s.rows.push_back({"key_to_wait_slowest", "slowest step, key to next key wait",
                      timed(emulated.worst_step_seconds * 1000, "ms", 1), emulated.worst_step});
  }
  if (emulated.seconds > 0)
    s.rows.push_back(
        {"instructions_per_second", "emulated instructions per second",
         timed(double(emulated.instructions) / emulated.seconds / 1e6, "M/s", emulated.steps),
         std::to_string(emulated.instructions) +
             " instructions of every step above, over their run time"});
  else
    s.rows.push_back(
        {"instructions_per_second", "emulated instructions per second", nullptr, emulated.problem});
  s.rows.push_back(build_row(in.samples));
  return s;
}

}  // namespace bench
