// foliant run, headless: the dump it prints and the exit status of each way a run can stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/pc/test_program.h"
#include "tests/support/foliant_process.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using pc_test::int10;
using pc_test::int16;
using pc_test::int21;

struct scratch {
  test_support::scratch_folder folder{"run-command"};
  fs::path dir = folder.path();

  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return dir / name;
  }

  // Runs foliant in the scratch folder, which is also its default drive folder.
  test_support::process_result run(const std::vector<std::string>& args) const {
    return test_support::run_foliant(args, dir);
  }
};

std::vector<std::uint8_t> program_that(std::initializer_list<pc_test::call> calls) {
  pc_test::service_program p;
  for (const auto& c : calls) p.add(c);
  return p.file();
}

TEST(run_command, exit_status_follows_how_the_run_stopped) {
  scratch s;
  struct row {
    const char* name;
    std::vector<std::uint8_t> file;
    std::vector<std::string> options;
    int status;
    const char* state;  // of the dump; nullptr when nothing is dumped
  } rows[] = {
      {"the program's exit code when it ended",
       program_that({int16(0x00), int21(0x4C, 7)}),
       {"--keys", "Esc"},
       7,
       "ended"},
      {"0 when it waits for keys the script did not give",
       program_that({int16(0x00), int16(0x00)}),
       {"--keys", "Esc"},
       0,
       "waiting"},
      {"3 on a fault", program_that({int21(0x4B)}), {"--dump", "json"}, 3, "fault"},
      {"3 on a hang",
       pc_test::wrap_in_mz(pc_test::program_image("endless_loop")),
       {"--dump", "json", "--budget", "1000"},
       3,
       "fault"},
      {"1 for a file that is not a program",
       {'h', 'i', '\r', '\n'},
       {"--dump", "json"},
       1,
       nullptr},
      {"2 for a bad key script", program_that({int16(0x00)}), {"--keys", "PgDn Bogus"}, 2, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto file = s.write("PROG.EXE", r.file);
    std::vector<std::string> args = {"run", file.string()};
    args.insert(args.end(), r.options.begin(), r.options.end());
    auto o = s.run(args);
    EXPECT_EQ(o.status, r.status) << o.err;
    if (r.state) {
      auto dump = nlohmann::json::parse(o.out);
      EXPECT_EQ(dump["state"], r.state);
    } else {
      EXPECT_TRUE(o.out.empty()) << o.out;
      // One line, and for a usage error the usage line and where to read more after it.
      const long lines = r.status == 2 ? 3 : 1;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), lines) << o.err;
      if (r.status == 2) EXPECT_NE(o.err.find("\nusage: foliant run "), std::string::npos);
    }
  }
}

TEST(run_command, messages_name_the_file_or_the_token) {
  scratch s;
  auto missing = s.dir / "NOPE.EXE";
  auto o = s.run({"run", missing.string(), "--dump", "json"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find(missing.string()), std::string::npos) << o.err;

  auto text = s.write("TEXT.EXE", {'h', 'i'});
  o = s.run({"run", text.string(), "--dump", "json"});
  EXPECT_NE(o.err.find(text.string()), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("MZ"), std::string::npos) << o.err;

  auto prog = s.write("PROG.EXE", program_that({int16(0x00)}));
  o = s.run({"run", prog.string(), "--keys", "PgDn Bogus"});
  EXPECT_NE(o.err.find("Bogus"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("column 6"), std::string::npos) << o.err;

  o = s.run({"run", s.write("F.EXE", program_that({int21(0x4B)})).string(), "--dump", "text"});
  EXPECT_NE(o.err.find("int 21h AH=4Bh"), std::string::npos) << o.err;
}

TEST(run_command, keys_reach_the_program_and_the_text_dump_shows_the_screen) {
  scratch s;
  // A line input at the top left: its echo is what the screen shows.
  pc_test::service_program p;
  std::uint16_t record = p.add_data(std::vector<std::uint8_t>{10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  p.add(int21(0x0A, 0, 0, 0, record));
  auto file = s.write("ECHO.EXE", p.file());
  auto o = s.run({"run", file.string(), "--keys", "\"dir\" Enter", "--dump", "text"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, 4), "dir ");
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 25);
}

TEST(run_command, drive_folder_and_printer_options) {
  scratch s;
  pc_test::service_program p;
  std::uint16_t name = p.add_text(std::string_view("LPT2\0", 5));
  std::uint16_t file_name = p.add_text(std::string_view("OUT.TXT\0", 8));
  std::uint16_t text = p.add_text("page\f");
  p.add(int21(0x3C, 0, 0, 0, name));
  p.add(int21(0x40, 0, 5, 5, text));
  p.add(int21(0x3E, 0, 5));
  p.add(int21(0x3C, 0, 0, 0, file_name));
  p.add(int21(0x40, 0, 5, 5, text));
  p.add(int21(0x3E, 0, 5));
  auto file = s.write("PRINT.EXE", p.file());
  fs::create_directories(s.dir / "drive");
  auto printed = s.dir / "lpt2.txt";
  auto o = s.run({"run", file.string(), "--dump", "json", "--drive", (s.dir / "drive").string(),
                  "--printer", "LPT2=" + printed.string()});
  EXPECT_EQ(o.status, 0) << o.err;
  std::ifstream in(printed, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "page\f");
  EXPECT_TRUE(fs::exists(s.dir / "drive" / "OUT.TXT"));

  o = s.run({"run", file.string(), "--dump", "json", "--printer", "LPT9=x"});
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("LPT9=x"), std::string::npos) << o.err;
}

// The devices' warnings reach standard error once the run has stopped, before what the stop
// says, whether the program ended, waits for a key or faulted, and a command the program left
// open is ended and heard from too; a printer that takes the bytes says nothing.
TEST(run_command, printer_warnings_go_to_standard_error_when_the_run_stops) {
  scratch s;
  const std::string folder = s.dir.string();
  const std::string failing = "|cat >/dev/null; exit 3";
  const std::string off_line = "foliant run: LPT1 (" + folder +
                               "): cannot open it: Is a directory; the program was told the "
                               "printer is not ready\n";
  struct row {
    const char* name;
    pc_test::call last;  // after the text printed on PRN, never closed
    std::string target;
    int status;
    std::string warnings;  // the whole of standard error before the stop's own message
  } rows[] = {
      {"off line, then the program ends", int21(0x4C, 4), folder, 4, off_line},
      {"a command that fails, left open while the program waits", int16(0x00), failing, 0,
       "foliant run: LPT1 (" + failing +
           "): the command ended with status 3; it may not have printed everything\n"},
      {"off line, then a fault", int21(0x4B), folder, 3, off_line},
      {"the port's own file takes the bytes", int21(0x4C, 0), "", 0, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove(s.dir / "LPT1.OUT");
    pc_test::service_program p;
    std::uint16_t text = p.add_text("page\f");
    p.add(int21(0x40, 0, 4, 5, text));
    p.add(r.last);
    auto file = s.write("PRINT.EXE", p.file());
    std::vector<std::string> args = {"run", file.string(), "--dump", "json"};
    if (!r.target.empty()) args.insert(args.end(), {"--printer", "LPT1=" + r.target});
    auto o = s.run(args);
    EXPECT_EQ(o.status, r.status) << o.err;
    EXPECT_NO_THROW(nlohmann::json::parse(o.out)) << "the dump is whole";
    EXPECT_EQ(o.err.substr(0, r.warnings.size()), r.warnings);
    if (r.status == 3) {
      EXPECT_EQ(o.err.substr(r.warnings.size()).rfind(file.string() + ": ", 0), 0u) << o.err;
    } else {
      EXPECT_EQ(o.err, r.warnings);
    }
    EXPECT_EQ(fs::exists(s.dir / "LPT1.OUT"), r.target.empty());
  }
}

}  // namespace
