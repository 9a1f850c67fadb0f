// foliant build and extract on every kind of place an output can name: what exists afterwards,
// and that no input or earlier file is ever lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "document/program_file.h"
#include "tests/host_io/foliant_process.h"
#include "tests/support/scratch_folder.h"

namespace host_io_test {
namespace {

namespace fs = std::filesystem;

const std::string source = "hello\n";
const std::string built_text = "hello\r\n";

void write_text(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Whether the bytes are a program file that shows our one-line document.
bool is_our_program(const std::string& bytes) {
  try {
    auto contents =
        document::read_program_file(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return std::string(contents.text.begin(), contents.text.end()) == built_text;
  } catch (const std::exception&) {
    return false;
  }
}

bool is_link(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

class output_places : public testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(dir, fs::perms(0755));
    write_text(dir / "doc.txt", source);
    write_text(dir / "title.txt", "T\n");
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (!is_link(entry.path()))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    // The folder stays for the next case; scratch removes it at the end.
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  }

  // Names the command left in dir besides the ones the case made: temporary files start with a dot.
  std::vector<std::string> hidden_leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.path().filename().string().front() == '.') names.push_back(entry.path().string());
    return names;
  }

  test_support::scratch_folder scratch{"outputs"};
  fs::path dir = scratch.path();
};

struct output_case {
  const char* name;
  std::function<void(const fs::path&)> prepare;
  std::vector<std::string> args;
  int status;
  std::function<void(const fs::path&)> afterwards;
  bool drop = false;
};

const std::vector<std::string> build_to(const std::string& output) {
  return {"build", "--title", "T", "doc.txt", "-o", output};
}

TEST_F(output_places, each_case_leaves_what_it_must) {
  const std::vector<output_case> cases = {
      {"the output is the document", [](const fs::path&) {}, build_to("doc.txt"), 1,
       [](const fs::path& d) { EXPECT_EQ(read_text(d / "doc.txt"), source); }},
      {"the output is a hard link of the document",
       [](const fs::path& d) { fs::create_hard_link(d / "doc.txt", d / "alias.txt"); },
       build_to("alias.txt"), 1,
       [](const fs::path& d) { EXPECT_EQ(read_text(d / "doc.txt"), source); }},
      {"the output is a link to the title file",
       [](const fs::path& d) { fs::create_symlink("title.txt", d / "t.exe"); },
       {"build", "--title-file", "title.txt", "doc.txt", "-o", "t.exe"},
       1,
       [](const fs::path& d) {
         EXPECT_EQ(read_text(d / "title.txt"), "T\n");
         EXPECT_TRUE(is_link(d / "t.exe"));
       }},
      {"a link to an existing file",
       [](const fs::path& d) {
         write_text(d / "real.exe", "old");
         fs::create_symlink("real.exe", d / "link.exe");
       },
       build_to("link.exe"), 0,
       [](const fs::path& d) {
         EXPECT_TRUE(is_link(d / "link.exe"));
         EXPECT_TRUE(is_our_program(read_text(d / "real.exe")));
       }},
      {"a dangling link",
       [](const fs::path& d) {
         fs::create_directory(d / "sub");
         fs::create_symlink("sub/new.exe", d / "link.exe");
       },
       build_to("link.exe"), 0,
       [](const fs::path& d) {
         EXPECT_TRUE(is_link(d / "link.exe"));
         EXPECT_TRUE(is_our_program(read_text(d / "sub/new.exe")));
       }},
      {"a dangling link into a missing folder",
       [](const fs::path& d) { fs::create_symlink("nowhere/new.exe", d / "link.exe"); },
       build_to("link.exe"), 1,
       [](const fs::path& d) {
         EXPECT_TRUE(is_link(d / "link.exe"));
         EXPECT_FALSE(fs::exists(d / "nowhere"));
       }},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "out.exe"); },
       build_to("out.exe"), 1,
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_directory(d / "out.exe"));
         EXPECT_TRUE(fs::is_empty(d / "out.exe"));
       }},
      {"a character device",
       [](const fs::path& d) {
         // Our own node for the null device: never the system's, in case the output were renamed.
         if (geteuid() == 0) {
           ASSERT_EQ(mknod((d / "null.exe").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         } else {
           fs::create_symlink("/dev/null", d / "null.exe");
         }
       },
       build_to("null.exe"), 0,
       [](const fs::path& d) { EXPECT_TRUE(fs::is_character_file(d / "null.exe")); }},
      {"an existing file in a read-only folder",
       [](const fs::path& d) {
         write_text(d / "old.exe", "old");
         fs::permissions(d, fs::perms(0555));
       },
       build_to("old.exe"), 1,
       [](const fs::path& d) { EXPECT_EQ(read_text(d / "old.exe"), "old"); }, true},
      {"a failed build over an existing file",
       [](const fs::path& d) {
         write_text(d / "doc.txt", "lone\rCR\n");
         write_text(d / "old.exe", "old");
       },
       build_to("old.exe"), 1,
       [](const fs::path& d) { EXPECT_EQ(read_text(d / "old.exe"), "old"); }},
      {"extract over an existing title.txt",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         write_text(d / "title.txt", "mine");
       },
       {"extract", "p.exe"},
       1,
       [](const fs::path& d) {
         EXPECT_EQ(read_text(d / "title.txt"), "mine");
         EXPECT_FALSE(fs::exists(d / "document.txt"));
       }},
      {"extract --force over existing files",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         write_text(d / "title.txt", "mine");
         write_text(d / "doc.txt", "mine too");
         fs::rename(d / "doc.txt", d / "document.txt");
       },
       {"extract", "p.exe", "--force"},
       0,
       [](const fs::path& d) {
         EXPECT_EQ(read_text(d / "title.txt"), "T\n");
         EXPECT_EQ(read_text(d / "document.txt"), source);
       }},
      {"extract --force where document.txt cannot be written",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         write_text(d / "title.txt", "mine");
         fs::create_directory(d / "document.txt");
       },
       {"extract", "p.exe", "--force"},
       1,
       [](const fs::path& d) {
         EXPECT_EQ(read_text(d / "title.txt"), "mine");
         EXPECT_TRUE(fs::is_directory(d / "document.txt"));
       }},
      {"extract --force onto its own program file",
       [](const fs::path& d) { ASSERT_EQ(run_foliant(d, build_to("title.txt")).status, 0); },
       {"extract", "title.txt", "--force"},
       1,
       [](const fs::path& d) {
         EXPECT_TRUE(is_our_program(read_text(d / "title.txt")));
         EXPECT_FALSE(fs::exists(d / "document.txt"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.prepare(dir);
    result r = run_foliant(dir, c.args, {.as_nobody = c.drop});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err, "");
    }
    c.afterwards(dir);
    EXPECT_EQ(hidden_leftovers(), std::vector<std::string>{});
  }
}

TEST_F(output_places, a_fifo_is_written_through_and_stays_a_fifo) {
  ASSERT_EQ(mkfifo((dir / "pipe.exe").c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] { received = read_text(dir / "pipe.exe"); });
  result r = run_foliant(dir, build_to("pipe.exe"));
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_our_program(received));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.exe"));
}

TEST_F(output_places, a_dash_writes_the_program_to_standard_output) {
  result r = run_foliant(dir, build_to("-"), {.out = dir / "captured"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_our_program(read_text(dir / "captured")));
  EXPECT_FALSE(fs::exists(dir / "-"));
}

TEST_F(output_places, the_refusal_names_the_output_and_the_input) {
  result r = run_foliant(dir, build_to("doc.txt"));
  EXPECT_NE(r.err.find("doc.txt: is the same file as the input doc.txt"), std::string::npos)
      << r.err;
  r = run_foliant(dir, build_to("p.exe"));
  ASSERT_EQ(r.status, 0);
  write_text(dir / "title.txt", "mine");
  r = run_foliant(dir, {"extract", "p.exe"});
  EXPECT_NE(r.err.find("title.txt: already exists"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace host_io_test
