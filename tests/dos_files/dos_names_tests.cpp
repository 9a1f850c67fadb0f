// Which names DOS takes and where they land: every name of the table is tried with create and with
// open in a fresh drive folder, and nothing outside the drive folder may change.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/pc/dos_files.h"
#include "tests/dos_files/drive_fixture.h"

namespace dos_files_test {
namespace {

using pc::dos_files;

constexpr std::uint16_t ok = 0;
constexpr std::uint16_t file_not_found = 0x02;
constexpr std::uint16_t path_not_found = 0x03;
constexpr std::uint16_t access_denied = 0x05;

struct name_case {
  const char* label;
  std::string name;
  std::uint16_t create_result;  // ok or the DOS error
  std::uint16_t open_result;    // open with access mode 2, on the same drive as it was set up
  std::string created = "";     // the host file, below the drive folder, that create makes
  bool truncates_old = false;   // create finds OLD.TXT and cuts it to 0 bytes
};

class dos_names_test : public drive_fixture {
 protected:
  // SUB\DEEP, OLD.TXT, a file named like a device, and links pointing inside and out.
  void make_drive() {
    fs::create_directories(drive / "SUB" / "DEEP");
    write_host(drive / "OLD.TXT", "old content");
    write_host(drive / "nul.txt", "a file DOS can never reach");
    fs::create_directory_symlink("../sentinel", drive / "OUTLINK");
    fs::create_symlink(sentinel / "keep.txt", drive / "OUTFILE");
    fs::create_symlink("../sentinel/new.txt", drive / "DANGLE");
    fs::create_directory_symlink("..", drive / "UP");
    fs::create_directory_symlink("/", drive / "HOSTROOT");
    fs::create_symlink("LOOP", drive / "LOOP");
    fs::create_directory_symlink("SUB", drive / "INLINK");
    fs::create_symlink("OLD.TXT", drive / "INFILE");
    fs::create_directory_symlink("../drive/SUB/../UP", drive / "SNEAK");
    fs::create_symlink("SUB/DEEP/NEW.TXT", drive / "NEWLINK");
    fs::create_symlink("DANGLE", drive / "CHAIN");
    // Host names no DOS name may reach: they begin with a dot.
    fs::create_directory(drive / ".ssh");
    write_host(drive / ".ssh" / "config", "host settings");
    write_host(drive / ".abc", "a dot file");
  }
};

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

const std::vector<name_case> name_cases = {
    {"plain new name", "NEW.TXT", ok, file_not_found, "NEW.TXT"},
    {"drive and root", "C:\\SUB\\NEW.TXT", ok, file_not_found, "SUB/NEW.TXT"},
    {"lower-case drive, forward slash, no root", "c:sub/new.txt", ok, file_not_found,
     "SUB/NEW.TXT"},
    {"existing file in another case", "old.txt", ok, ok, "", true},
    {"dot folder", ".\\NEW.TXT", ok, file_not_found, "NEW.TXT"},
    {"dot-dot back into the drive", "SUB\\DEEP\\..\\..\\NEW.TXT", ok, file_not_found, "NEW.TXT"},
    {"dot-dot over a missing folder", "NOPE\\..\\NEW.TXT", ok, file_not_found, "NEW.TXT"},
    {"trailing spaces", "NEW.TXT  ", ok, file_not_found, "NEW.TXT"},
    {"spaces before the extension", "NEW  .TXT", ok, file_not_found, "NEW.TXT"},
    {"empty extension", "NEW.", ok, file_not_found, "NEW"},
    {"empty extension after spaces", "NEW .", ok, file_not_found, "NEW"},
    {"space inside a name", "MY FILE.TXT", ok, file_not_found, "MY FILE.TXT"},
    {"cp437 letter", "CAF\x82.TXT", ok, file_not_found, "CAF\x82.TXT"},
    {"bytes after the NUL", std::string("NEW.TXT\0..\\..\\x", 15), ok, file_not_found, "NEW.TXT"},
    {"63 characters", repeated('N', 59) + ".TXT", ok, file_not_found, "NNNNNNNN.TXT"},
    {"63 characters in a folder", "SUB\\" + repeated('N', 55) + ".TXT", ok, file_not_found,
     "SUB/NNNNNNNN.TXT"},
    {"longer than DOS takes", repeated('N', 200), path_not_found, path_not_found},

    {"missing folder", "NOPE\\NEW.TXT", path_not_found, path_not_found},
    {"file used as a folder", "OLD.TXT\\NEW.TXT", path_not_found, path_not_found},
    {"a folder", "SUB", access_denied, access_denied},
    {"a folder through dot", "SUB\\DEEP\\.", access_denied, access_denied},
    {"the root", "C:\\", path_not_found, path_not_found},
    {"drive letter only", "C:", path_not_found, path_not_found},
    {"empty name", "", path_not_found, path_not_found},
    {"only spaces and a dot", "  .", path_not_found, path_not_found},
    {"trailing separator", "SUB\\", path_not_found, path_not_found},
    {"doubled separator", "SUB\\\\NEW.TXT", path_not_found, path_not_found},
    {"other drive", "D:\\NEW.TXT", path_not_found, path_not_found},
    {"other drive, relative", "a:NEW.TXT", path_not_found, path_not_found},

    {"dot-dot out", "..\\x", path_not_found, path_not_found},
    {"dot-dot twice", "..\\..\\x", path_not_found, path_not_found},
    {"dot-dot from the root", "C:\\..\\..\\x", path_not_found, path_not_found},
    {"dot-dot past the root from a folder", "SUB\\..\\..\\x", path_not_found, path_not_found},
    {"forward dot-dot", "../sentinel/keep.txt", path_not_found, path_not_found},
    {"host absolute path", "/etc/passwd", path_not_found, path_not_found},
    {"host absolute path into /tmp", "/tmp/x", path_not_found, path_not_found},
    {"network name", "\\\\server\\share\\x", path_not_found, path_not_found},
    {"network name, slashes", "//server/share/x", path_not_found, path_not_found},
    {"network name after the drive", "C:\\\\server\\share\\x", path_not_found, path_not_found},

    {"star", "*.TXT", path_not_found, path_not_found},
    {"question mark", "NEW?.TXT", path_not_found, path_not_found},
    {"wildcard folder", "S*\\NEW.TXT", path_not_found, path_not_found},
    {"star matching an existing file", "OLD.*", path_not_found, path_not_found},
    {"control byte", "NEW\x01.TXT", path_not_found, path_not_found},
    {"escape sequence", "\x1b[2J", path_not_found, path_not_found},
    {"tab", "NEW\t.TXT", path_not_found, path_not_found},
    {"carriage return", "NEW.TXT\r", path_not_found, path_not_found},
    {"quote", "NEW\".TXT", path_not_found, path_not_found},
    {"less than", "NEW<.TXT", path_not_found, path_not_found},
    {"greater than", "NEW>.TXT", path_not_found, path_not_found},
    {"bar", "NEW|.TXT", path_not_found, path_not_found},
    {"plus", "NEW+.TXT", path_not_found, path_not_found},
    {"equals", "NEW=.TXT", path_not_found, path_not_found},
    {"semicolon", "NEW;.TXT", path_not_found, path_not_found},
    {"comma", "NEW,.TXT", path_not_found, path_not_found},
    {"brackets", "NEW[1].TXT", path_not_found, path_not_found},
    {"colon inside", "SUB\\C:NEW", path_not_found, path_not_found},
    {"device with a colon", "LPT1:", ok, ok},
    {"file name ending in a colon", "NEW.TXT:", path_not_found, path_not_found},
    {"leading dot", ".hidden", path_not_found, path_not_found},
    {"three dots", "...\\x", path_not_found, path_not_found},
    {"a blank before a leading dot", " .abc", path_not_found, path_not_found},
    {"blanks before a leading dot, folder", "  .ssh\\config", path_not_found, path_not_found},
    {"a blank before a leading dot, in a folder", "SUB\\ .abc", path_not_found, path_not_found},
    {"a blank before a dot and blanks after", " .abc  ", path_not_found, path_not_found},
    {"a leading blank", " NEW.TXT", path_not_found, path_not_found},
    {"a leading blank before a folder", " SUB\\NEW.TXT", path_not_found, path_not_found},
    {"a leading dot in lower case, long", ".ssh\\config", path_not_found, path_not_found},
    {"only a blank", " ", path_not_found, path_not_found},
    {"a blank folder", "SUB\\ \\NEW.TXT", path_not_found, path_not_found},
    {"a DEL byte", "NEW\x7f.TXT", ok, file_not_found, "NEW\x7f.TXT"},
    {"a name that shortens to an existing file", "old.txtx", ok, ok, "", true},
    {"a second extension dropped onto an existing file", "OLD.TXT.BAK", ok, ok, "", true},
    {"blanks before the extension of an existing file", "old   .txt", ok, ok, "", true},

    {"link to a folder outside", "OUTLINK\\keep.txt", access_denied, access_denied},
    {"link to a folder outside, new file", "outlink\\x", access_denied, access_denied},
    {"link to a file outside", "OUTFILE", access_denied, access_denied},
    {"dangling link outside", "DANGLE", access_denied, access_denied},
    {"link to the parent", "UP\\sentinel\\keep.txt", access_denied, access_denied},
    {"link to the host root", "HOSTROOT\\etc\\passwd", access_denied, access_denied},
    {"link that leaves and comes back through a link", "SNEAK\\sentinel\\x", access_denied,
     access_denied},
    {"link loop", "LOOP", access_denied, access_denied},
    {"dangling link inside", "NEWLINK", ok, file_not_found, "SUB/DEEP/NEW.TXT"},
    {"link out through a dangling link", "CHAIN", access_denied, access_denied},
    {"link to a folder inside", "INLINK\\NEW.TXT", ok, file_not_found, "SUB/NEW.TXT"},
    {"link to a file inside", "INFILE", ok, ok, "", true},

    {"NUL", "NUL", ok, ok},
    {"device wins over a file", "NUL.TXT", ok, ok},
    {"device in lower case with extension", "lpt1.doc", ok, ok},
    {"device after a folder", "C:\\SUB\\DEEP\\PRN", ok, ok},
    {"device after a missing folder", "NOPE\\LPT1", path_not_found, path_not_found},
    {"device after a link outside", "OUTLINK\\NUL", access_denied, access_denied},
    {"device as a folder", "NUL\\x", path_not_found, path_not_found},
    {"CON", "con", ok, ok},
    {"AUX", "AUX.X", ok, ok},
    {"COM4", "COM4", ok, ok},
    {"LPT3", "LPT3", ok, ok},
    {"LPT4 is a file", "LPT4", ok, file_not_found, "LPT4"},
    {"device name with spaces before the extension", "PRN  .TXT", ok, ok},
    {"the clock device, which this PC has not", "CLOCK$", access_denied, access_denied},
    {"the clock device with an extension", "clock$.dat", access_denied, access_denied},
    {"the clock device after a folder", "SUB\\CLOCK$", access_denied, access_denied},
    {"the configuration device", "CONFIG$", access_denied, access_denied},
};

TEST_F(dos_names_test, names_land_inside_the_drive_or_get_the_dos_error) {
  const std::string sentinel_before = snapshot(sentinel);
  const fs::path outside = base.parent_path();
  const bool x_outside_before = fs::exists(outside / "x");

  for (const name_case& row : name_cases) {
    SCOPED_TRACE(row.label);
    for (bool creating : {true, false}) {
      SCOPED_TRACE(creating ? "create" : "open mode 2");
      fs::remove_all(drive);
      fs::create_directory(drive);
      make_drive();
      const std::string drive_before = snapshot(drive);
      {
        dos_files files(
            drive,
            {(printed / "lpt1").string(), (printed / "lpt2").string(), (printed / "lpt3").string()},
            [](std::uint8_t) {});
        pc::dos_result result = creating ? files.create(row.name, 0) : files.open(row.name, 2);
        const std::uint16_t expected = creating ? row.create_result : row.open_result;
        if (expected == ok) {
          EXPECT_TRUE(result.ok) << "error " << result.value;
          EXPECT_EQ(result.value, 5) << "first free handle";
        } else {
          EXPECT_FALSE(result.ok);
          EXPECT_EQ(result.value, expected);
        }
      }
      if (creating && !row.created.empty()) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(drive / row.created))) << row.created;
        EXPECT_EQ(fs::file_size(drive / row.created), 0u);
        fs::remove(drive / row.created);
        EXPECT_EQ(snapshot(drive), drive_before) << "more than the new file changed in the drive";
      } else if (creating && row.truncates_old) {
        EXPECT_EQ(read_host(drive / "OLD.TXT"), "");
      } else {
        EXPECT_EQ(snapshot(drive), drive_before) << "the drive changed";
      }
      EXPECT_EQ(snapshot(sentinel), sentinel_before) << "the sentinel beside the drive changed";
      EXPECT_EQ(snapshot(printed), "") << "opening a printer port printed something";
      EXPECT_EQ(fs::exists(outside / "x"), x_outside_before);
      std::vector<std::string> top;
      for (auto& entry : fs::directory_iterator(base))
        top.push_back(entry.path().filename().string());
      std::sort(top.begin(), top.end());
      EXPECT_EQ(top, (std::vector<std::string>{"drive", "printed", "sentinel"}));
    }
  }
}

TEST_F(dos_names_test, new_files_get_the_upper_case_8_3_name_dos_makes) {
  struct short_case {
    const char* name;       // as the program hands it to create
    const char* host;       // the file DOS makes; empty when the name is refused
    const char* long_host;  // the file with long names kept
  } cases[] = {
      {"LONGFILENAME.TEXT", "LONGFILE.TEX", "LONGFILENAME.TEXT"},
      {"longfilename.text", "LONGFILE.TEX", "longfilename.text"},
      {"MixedCase.Txt", "MIXEDCAS.TXT", "MixedCase.Txt"},
      {"readme", "README", "readme"},
      {"EIGHTCHR.EXT", "EIGHTCHR.EXT", "EIGHTCHR.EXT"},
      {"archive.tar.gz", "ARCHIVE.TAR", "archive.tar.gz"},
      {"a.b.c", "A.B", "a.b.c"},
      {"NAME.LONGEXT.MORE", "NAME.LON", "NAME.LONGEXT.MORE"},
      {"sub\\deep\\verylongname.txt", "SUB/DEEP/VERYLONG.TXT", "SUB/DEEP/verylongname.txt"},
      {"TWELVE CHARS.TXT", "TWELVE C.TXT", "TWELVE CHARS.TXT"},
      {"caf\x82.txt", "CAF\x82.TXT", "caf\x82.txt"},  // only a to z change case
      {"bad*name.txt", "", ""},
      {"semi;colon.txt", "", ""},
      {"long[1].txt", "", ""},
  };
  for (bool long_names : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (long_names ? ", long names" : ""));
      fs::remove_all(drive);
      fs::create_directories(drive / "SUB" / "DEEP");
      dos_files files(drive, {"", "", ""}, {}, long_names);
      pc::dos_result made = files.create(c.name, 0);
      std::string expected = long_names ? c.long_host : c.host;
      if (expected.empty()) {
        EXPECT_FALSE(made.ok);
        EXPECT_EQ(made.value, path_not_found);
        continue;
      }
      ASSERT_TRUE(made.ok) << "error " << made.value;
      files.close(made.value);
      std::vector<std::string> found;
      for (auto& entry : fs::recursive_directory_iterator(drive))
        if (entry.is_regular_file()) found.push_back(entry.path().lexically_relative(drive));
      EXPECT_EQ(found, std::vector<std::string>{expected});
      // Opened again by the name as typed, it is the same file.
      EXPECT_TRUE(files.open(c.name, 0).ok);
    }
  }
}

TEST_F(dos_names_test, an_existing_host_file_is_found_by_its_dos_name_in_any_case) {
  write_host(drive / "longfile.tex", "found");
  dos_files files(drive, {"", "", ""}, {});
  std::uint8_t buffer[8];
  for (const char* name : {"LongFileName.Text", "LONGFILE.TEX", "longfile.tex"}) {
    SCOPED_TRACE(name);
    pc::dos_result handle = files.open(name, 0);
    ASSERT_TRUE(handle.ok);
    pc::dos_result got = files.read(handle.value, buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.value), "found");
    files.close(handle.value);
  }
}

TEST_F(dos_names_test, long_names_are_kept_whole_when_asked) {
  dos_files files(drive, {"", "", ""}, {}, true);
  const std::string name = repeated('N', 59) + ".TXT";
  ASSERT_TRUE(files.create(name, 0).ok);
  EXPECT_TRUE(fs::exists(drive / name));
  ASSERT_TRUE(files.create("SUBFOLDER.LONG", 0).ok);
  EXPECT_TRUE(fs::exists(drive / "SUBFOLDER.LONG")) << "not cut to 8.3";
}

TEST_F(dos_names_test, an_exact_match_wins_over_one_in_another_case) {
  write_host(drive / "ABC.TXT", "upper");
  write_host(drive / "abc.txt", "lower");
  write_host(drive / "Abc.txt", "mixed");
  {
    // DOS names are upper-case, so the upper-case file is the exact match of every spelling.
    dos_files files(drive, {"", "", ""}, {});
    std::uint8_t buffer[16];
    for (const char* name : {"abc.txt", "Abc.txt", "ABC.TXT"}) {
      SCOPED_TRACE(name);
      pc::dos_result handle = files.open(name, 0);
      ASSERT_TRUE(handle.ok);
      pc::dos_result got = files.read(handle.value, buffer);
      ASSERT_TRUE(got.ok);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.value), "upper");
      files.close(handle.value);
    }
  }
  dos_files files(drive, {"", "", ""}, {}, true);
  std::uint8_t buffer[16];
  for (auto [name, expected] : {std::pair{"abc.txt", "lower"},
                                {"ABC.TXT", "upper"},
                                {"Abc.txt", "mixed"},
                                {"aBC.TXT", "upper"}}) {
    SCOPED_TRACE(name);
    pc::dos_result handle = files.open(name, 0);
    ASSERT_TRUE(handle.ok);
    pc::dos_result got = files.read(handle.value, buffer);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.value), expected);
    files.close(handle.value);
  }
}

TEST_F(dos_names_test, a_drive_folder_that_does_not_exist_finds_nothing) {
  dos_files files(base / "missing", {"", "", ""}, {});
  EXPECT_EQ(files.create("NEW.TXT", 0).value, path_not_found);
  EXPECT_EQ(files.open("NEW.TXT", 0).value, path_not_found);
  EXPECT_FALSE(fs::exists(base / "missing"));
}

}  // namespace
}  // namespace dos_files_test
