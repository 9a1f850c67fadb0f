// The character devices: the console, NUL, the serial ports and the printer ports with their host
// files and commands.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/dos_files.h"
#include "platform/pc/machine.h"
#include "platform/pc/wait_clock.h"
#include "tests/dos_files/drive_fixture.h"

namespace dos_files_test {
namespace {

using pc::dos_files;
using pc::dos_result;

constexpr std::uint16_t not_ready = 0x15;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Bytes a printer must pass on untouched: CR LF, a form feed, the end-of-file byte, NUL, a tilde
// code and bytes above 0x7F.
const std::string raw_text = std::string("~1Fline one\r\n\x0c\r\n\x1a\0end \xb0\xdb\xff\r\n", 27);

// A clock that moves only when a wait pauses, by the whole pause unless the descriptor it waits
// for can take bytes already: a wait of seconds passes at once, and how long it waited is exact.
class stepped_clock final : public pc::wait_clock {
 public:
  time_point now() override { return time_point{} + passed_; }
  void pause(duration most, int writable_fd) override {
    pollfd p{writable_fd, POLLOUT, 0};
    if (writable_fd >= 0 && poll(&p, 1, 0) > 0) return;
    passed_ += most;
  }
  duration passed() const { return passed_; }

 private:
  duration passed_{};
};

class device_test : public drive_fixture {
 protected:
  std::unique_ptr<dos_files> machine_files(std::array<std::string, 3> printers,
                                           pc::printer_limits limits = {},
                                           pc::service_waits* waits = nullptr) {
    return std::make_unique<dos_files>(
        drive, std::move(printers), [this](std::uint8_t b) { console.push_back(char(b)); }, false,
        limits, waits);
  }
  std::array<std::string, 3> printer_files() const {
    return {(printed / "lpt1.out").string(), (printed / "lpt2.out").string(),
            (printed / "lpt3.out").string()};
  }
  std::string console;
};

TEST_F(device_test, console_output_reaches_the_screen_byte_for_byte) {
  auto files = machine_files(printer_files());
  for (std::uint16_t h : {1, 2}) EXPECT_EQ(files->write(h, bytes_of("ab")).value, 2);
  dos_result con = files->open("CON", 1);
  ASSERT_TRUE(con.ok);
  EXPECT_EQ(files->write(con.value, bytes_of(raw_text)).value, raw_text.size());
  EXPECT_EQ(console, "abab" + raw_text);
  std::uint8_t buffer[8];
  dos_result read = files->read(0, buffer);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.value, 0);
}

TEST_F(device_test, nul_and_the_serial_ports_take_everything_and_keep_nothing) {
  auto files = machine_files(printer_files());
  const std::string drive_before = snapshot(drive);
  for (const char* name : {"NUL", "nul.lst", "AUX", "COM1", "com2.txt", "COM3", "COM4"}) {
    SCOPED_TRACE(name);
    dos_result h = files->create(name, 0);
    ASSERT_TRUE(h.ok);
    dos_result written = files->write(h.value, bytes_of(raw_text));
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.value, raw_text.size());
    std::uint8_t buffer[8];
    EXPECT_EQ(files->read(h.value, buffer).value, 0);
    EXPECT_TRUE(files->close(h.value).ok);
  }
  EXPECT_EQ(files->write(3, bytes_of("aux")).value, 3) << "handle 3 is AUX";
  EXPECT_EQ(snapshot(drive), drive_before);
  EXPECT_EQ(snapshot(printed), "");
  EXPECT_EQ(console, "");
}

TEST_F(device_test, each_printer_port_delivers_exactly_the_bytes_to_its_file) {
  struct row {
    const char* name;
    const char* host_file;
  };
  const std::vector<row> rows = {
      {"LPT1", "lpt1.out"}, {"lpt2", "lpt2.out"},          {"LPT3.TXT", "lpt3.out"},
      {"PRN", "lpt1.out"},  {"SUB\\LPT2.DOC", "lpt2.out"}, {"C:\\SUB\\prn", "lpt1.out"},
  };
  fs::create_directory(drive / "SUB");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    for (auto& entry : fs::directory_iterator(printed)) fs::remove(entry.path());
    auto files = machine_files(printer_files());
    dos_result h = files->create(r.name, 0);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(files->write(h.value, bytes_of(raw_text)).value, raw_text.size());
    EXPECT_EQ(files->write(h.value, {}).value, 0) << "no bytes: nothing to end on a device";
    EXPECT_TRUE(files->close(h.value).ok);
    EXPECT_EQ(read_host(printed / r.host_file), raw_text);
    std::size_t outputs = 0;
    for (auto& entry : fs::directory_iterator(printed)) outputs += entry.exists();
    EXPECT_EQ(outputs, 1u) << "only the one port printed";
    EXPECT_FALSE(fs::exists(drive / "SUB" / "LPT2.DOC"));
  }
}

TEST_F(device_test, a_printer_file_is_appended_to_and_prn_is_lpt1) {
  write_host(printed / "lpt1.out", "earlier job\r\n");
  auto files = machine_files(printer_files());
  EXPECT_EQ(files->write(4, bytes_of("via handle 4\r\n")).value, 14);
  dos_result lpt1 = files->create("LPT1", 0);
  ASSERT_TRUE(lpt1.ok);
  EXPECT_EQ(files->write(lpt1.value, bytes_of("via LPT1\r\n")).value, 10);
  files->close(lpt1.value);
  EXPECT_EQ(read_host(printed / "lpt1.out"), "earlier job\r\nvia handle 4\r\nvia LPT1\r\n");
}

TEST_F(device_test, opening_a_printer_without_writing_prints_nothing) {
  auto files = machine_files(printer_files());
  dos_result h = files->open("LPT2", 2);
  ASSERT_TRUE(h.ok);
  files->close(h.value);
  EXPECT_FALSE(fs::exists(printed / "lpt2.out"));
}

TEST_F(device_test, a_printer_command_gets_one_stream_per_handle) {
  const fs::path out = printed / "piped.out";
  const fs::path starts = printed / "starts";
  auto files = machine_files(
      {"|echo started >> '" + starts.string() + "'; cat > '" + out.string() + "'", "", ""});
  dos_result h = files->open("LPT1", 1);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(files->write(h.value, bytes_of(raw_text)).value, raw_text.size());
  EXPECT_EQ(files->write(h.value, bytes_of("second write")).value, 12);
  EXPECT_TRUE(files->close(h.value).ok);
  // Closing the handle closes the pipe and waits for the command, so its output is complete now.
  EXPECT_EQ(read_host(out), raw_text + "second write");
  EXPECT_EQ(read_host(starts), "started\n") << "one command for the whole handle";
}

// A printer that does not take the bytes is off line: the write answers "not ready", later writes
// too, one warning names the port (handed back, nothing printed), and the handle still closes, all
// within a bounded time. Writes are large enough to fill any pipe, so a command that does not read
// is found out. The waits are short here, on the host's clock, but for the rows that keep the
// machine's own limits, the documented 5 seconds: those run on a stepped clock, which shows that
// the port gives up once 5 seconds of it have passed and not before.
TEST_F(device_test, a_printer_that_cannot_take_the_bytes_is_not_ready_within_a_bounded_time) {
  struct row {
    const char* name;
    std::function<std::string()> prepare;  // the LPT1 target
    bool takes_the_bytes;
    std::size_t block = 60000;
    const char* waited = nullptr;  // what the warning says of a wait that ran out
    bool documented_limits = false;
  };
  const pc::printer_limits short_limits{std::chrono::milliseconds(100),
                                        std::chrono::milliseconds(100)};
  const pc::options defaults;
  const pc::printer_limits machine_limits{defaults.printer_write_limit, defaults.printer_end_limit};
  constexpr std::chrono::seconds documented_wait{5};
  int idle_reader = -1;
  const std::vector<row> rows = {
      {"a symbolic link planted as LPT1.OUT",
       [&] {
         write_host(sentinel / "victim.txt", "keep");
         fs::create_symlink(sentinel / "victim.txt", drive / "LPT1.OUT");
         return std::string();
       },
       false},
      {"a hard link planted as LPT1.OUT",
       [&] {
         write_host(sentinel / "victim.txt", "keep");
         fs::create_hard_link(sentinel / "victim.txt", drive / "LPT1.OUT");
         return std::string();
       },
       false},
      {"a FIFO planted as LPT1.OUT",
       [&] {
         mkfifo((drive / "LPT1.OUT").c_str(), 0644);
         return std::string();
       },
       false},
      {"a folder named LPT1.OUT",
       [&] {
         fs::create_directory(drive / "LPT1.OUT");
         return std::string();
       },
       false},
      {"a FIFO that nobody reads",
       [&] {
         mkfifo((printed / "fifo").c_str(), 0644);
         return (printed / "fifo").string();
       },
       false},
      {"a FIFO whose reader stops reading",
       [&] {
         mkfifo((printed / "fifo").c_str(), 0644);
         idle_reader = open((printed / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
         return (printed / "fifo").string();
       },
       false, 60000, "it took no byte for 0.1 seconds"},
      {"a FIFO whose reader stops reading, with the documented limits",
       [&] {
         mkfifo((printed / "fifo").c_str(), 0644);
         idle_reader = open((printed / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
         return (printed / "fifo").string();
       },
       false, 60000, "it took no byte for 5 seconds", true},
      {"|sleep that never ends, with the documented limits",
       [] { return std::string("|sleep 100"); }, true, 100,
       "had not ended 5 seconds after its last byte", true},
      {"a folder", [&] { return printed.string(); }, false},
      {"|false", [] { return std::string("|false"); }, false},
      {"|sleep that never reads", [] { return std::string("|sleep 100"); }, false, 60000,
       "it took no byte for 0.1 seconds"},
      {"|sleep that never reads, for a short text", [] { return std::string("|sleep 100"); }, true,
       100, "had not ended 0.1 seconds after its last byte"},
      {"a missing command", [] { return std::string("|no_such_command_for_foliant"); }, false},
      {"the port's own file", [] { return std::string(); }, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    TearDown();
    SetUp();
    std::string target = r.prepare();
    const std::string sentinel_before = snapshot(sentinel);
    const std::string block(r.block, 'x');
    const auto started = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    stepped_clock stepped;
    pc::service_waits stepped_waits(stepped);
    auto files = r.documented_limits
                     ? machine_files({target, "", ""}, machine_limits, &stepped_waits)
                     : machine_files({target, "", ""}, short_limits);
    dos_result h = files->open("LPT1", 1);
    ASSERT_TRUE(h.ok);
    std::optional<dos_result> refused;
    for (int i = 0; i < 20 && !refused; ++i) {
      dos_result written = files->write(h.value, bytes_of(block));
      if (!written.ok) refused = written;
    }
    if (r.takes_the_bytes) {
      EXPECT_FALSE(refused);
    } else {
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->value, not_ready);
      EXPECT_EQ(files->write(h.value, bytes_of("more")).value, not_ready) << "stays off line";
    }
    EXPECT_TRUE(files->close(h.value).ok);
    std::vector<std::string> warnings = files->take_warnings();
    files.reset();
    // What a command says itself (sh on the missing one) is the command's; the port says nothing.
    const std::string printed_here = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed_here.find("LPT1"), std::string::npos) << printed_here;
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(60)) << "a printer holds the machine only a bounded time";
    if (idle_reader >= 0) close(idle_reader);
    idle_reader = -1;
    if (r.takes_the_bytes && r.block > 100) {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
      EXPECT_EQ(read_host(drive / "LPT1.OUT"), std::string(20 * r.block, 'x'));
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      const std::string where = target.empty() ? "LPT1.OUT in the drive folder" : target;
      EXPECT_EQ(warnings[0].rfind("LPT1 (" + where + "): ", 0), 0u) << warnings[0];
      EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << "one line, its end the caller's";
      if (r.waited) {
        EXPECT_NE(warnings[0].find(r.waited), std::string::npos) << warnings[0];
      }
    }
    if (r.documented_limits) {
      EXPECT_GE(stepped.passed(), documented_wait) << "the port gave up before its limit";
      EXPECT_LE(stepped.passed(), documented_wait + pc::service_waits::poll_interval)
          << "the port waited past its limit";
    }
    EXPECT_EQ(snapshot(sentinel), sentinel_before);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "no SIGPIPE left behind";
  }
}

// Closing every handle, as at a program's end, ends the commands the program left open; what they
// say comes after what the run said, each warning once. The standard handles are there again.
TEST_F(device_test, closing_all_handles_ends_the_commands_left_open) {
  const fs::path out = printed / "piped.out";
  const std::string command = "|cat >> '" + out.string() + "'; exit 3";
  auto files = machine_files({command, printed.string(), ""});
  EXPECT_EQ(files->write(4, bytes_of("prn\r\n")).value, 5) << "PRN, never closed";
  dos_result lpt2 = files->open("LPT2", 1);
  ASSERT_TRUE(lpt2.ok);
  EXPECT_EQ(files->write(lpt2.value, bytes_of("x")).value, not_ready);
  files->close_all();
  EXPECT_EQ(read_host(out), "prn\r\n") << "the command had all of its input and ended";
  const std::vector<std::string> expected = {
      "LPT2 (" + printed.string() +
          "): cannot open it: Is a directory; the program was told the printer is not ready",
      "LPT1 (" + command + "): the command ended with status 3; it may not have printed everything",
  };
  EXPECT_EQ(files->take_warnings(), expected);
  EXPECT_EQ(files->take_warnings(), std::vector<std::string>{}) << "each warning once";
  EXPECT_EQ(files->write(lpt2.value, bytes_of("x")).value, 6) << "invalid handle: it was closed";
  EXPECT_EQ(files->write(4, bytes_of("prn\r\n")).value, 5) << "PRN is open again";
  files->close_all();
  EXPECT_EQ(read_host(out), "prn\r\nprn\r\n");
  EXPECT_EQ(files->take_warnings().size(), 1u);
}

// A command's own output goes to its log, never to this process's outputs (a dump on standard
// output, the terminal's screen); when the command fails, its first lines show in the warning.
TEST_F(device_test, a_printer_commands_output_is_kept_from_our_outputs_and_quoted_when_it_fails) {
  struct row {
    const char* name;
    const char* command;
    const char* quoted;  // in the warning; none: no warning
  };
  const row rows[] = {
      {"a command that talks and succeeds",
       "|cat > /dev/null; echo request-id-17; echo chatter >&2", nullptr},
      {"a command that fails",
       "|cat > /dev/null; echo first; echo second >&2; echo third; echo fourth; exit 4",
       "; it said: first / second / third"},
      {"a missing command", "|no_such_command_for_foliant", "not found"},
      {"a command that says control bytes", "|cat > /dev/null; printf 'bad\033[2Jbyte'; exit 1",
       "it said: bad\\x1B[2Jbyte"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto files = machine_files({r.command, "", ""});
    files->write(4, bytes_of("page\r\n"));
    files->close_all();
    std::vector<std::string> warnings = files->take_warnings();
    files.reset();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    if (!r.quoted) {
      EXPECT_EQ(warnings, std::vector<std::string>{});
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(r.quoted), std::string::npos) << warnings[0];
      const std::string said = warnings[0].substr(warnings[0].find("; it said: "));
      EXPECT_EQ(said.find("fourth"), std::string::npos) << "quotes only the first lines";
      EXPECT_EQ(said.find('\033'), std::string::npos) << "no raw control byte";
    }
  }
}

TEST_F(device_test, a_printer_command_starts_only_at_the_first_byte) {
  const fs::path started = printed / "started";
  auto files = machine_files({"|touch '" + started.string() + "'; sleep 100", "", ""});
  const auto begun = std::chrono::steady_clock::now();
  dos_result h = files->open("LPT1", 1);
  ASSERT_TRUE(h.ok);
  EXPECT_TRUE(files->close(h.value).ok);
  EXPECT_EQ(files->write(4, {}).value, 0) << "no bytes start nothing either";
  files.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(4))
      << "nothing waited for a command";
  EXPECT_FALSE(fs::exists(started));
}

TEST_F(device_test, printers_write_their_own_files_in_the_drive_folder_by_default) {
  auto files = machine_files({"", "", ""});
  EXPECT_EQ(files->write(4, bytes_of("prn\r\n")).value, 5);
  dos_result lpt2 = files->create("LPT2", 0);
  ASSERT_TRUE(lpt2.ok);
  EXPECT_EQ(files->write(lpt2.value, bytes_of(raw_text)).value, raw_text.size());
  files.reset();
  EXPECT_EQ(read_host(drive / "LPT1.OUT"), "prn\r\n");
  EXPECT_EQ(read_host(drive / "LPT2.OUT"), raw_text);
  EXPECT_FALSE(fs::exists(drive / "LPT3.OUT"));
  EXPECT_EQ(snapshot(printed), "");
  // As a device name, the file is out of the program's reach.
  files = machine_files({"", "", ""});
  dos_result opened = files->open("LPT1.OUT", 0);
  ASSERT_TRUE(opened.ok);
  std::uint8_t buffer[8];
  EXPECT_EQ(files->read(opened.value, buffer).value, 0);
}

}  // namespace
}  // namespace dos_files_test
