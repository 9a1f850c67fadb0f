// foliant build and extract on every kind of place an output can name: what exists afterwards,
// and that no input or earlier file is ever lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
      {"run --output onto its own key script",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         write_text(d / "keys.txt", "Esc\n");
       },
       {"run", "p.exe", "--keys-file", "keys.txt", "--output", "keys.txt"},
       1,
       [](const fs::path& d) { EXPECT_EQ(read_text(d / "keys.txt"), "Esc\n"); }},
      {"run --output onto the file its printer appends to",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         write_text(d / "printed.txt", "printed before\n");
       },
       {"run", "p.exe", "--keys", "Esc", "--printer", "LPT1=printed.txt", "--output",
        "printed.txt"},
       1,
       [](const fs::path& d) { EXPECT_EQ(read_text(d / "printed.txt"), "printed before\n"); }},
      {"run --output onto a link to its program file",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         fs::create_symlink("p.exe", d / "dump.json");
       },
       {"run", "p.exe", "--keys", "Esc", "--output", "dump.json"},
       1,
       [](const fs::path& d) { EXPECT_TRUE(is_our_program(read_text(d / "p.exe"))); }},
      {"extract --force where title.txt is a hard link of document.txt",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         write_text(d / "document.txt", "mine");
         fs::remove(d / "title.txt");
         fs::create_hard_link(d / "document.txt", d / "title.txt");
       },
       {"extract", "p.exe", "--force"},
       1,
       [](const fs::path& d) {
         EXPECT_EQ(read_text(d / "title.txt"), "mine");
         EXPECT_EQ(read_text(d / "document.txt"), "mine");
       }},
      {"extract --force where title.txt is a link to document.txt",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         write_text(d / "document.txt", "mine");
         fs::remove(d / "title.txt");
         fs::create_symlink("document.txt", d / "title.txt");
       },
       {"extract", "p.exe", "--force"},
       1,
       [](const fs::path& d) {
         EXPECT_TRUE(is_link(d / "title.txt"));
         EXPECT_EQ(read_text(d / "document.txt"), "mine");
       }},
      {"extract --force over files it may replace but not link (protected hard links)",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         write_text(d / "title.txt", "mine");
         write_text(d / "document.txt", "mine too");
         fs::permissions(d / "title.txt", fs::perms(0644));
         fs::permissions(d / "document.txt", fs::perms(0644));
         fs::permissions(d, fs::perms(0777));
       },
       {"extract", "p.exe", "--force"},
       0,
       [](const fs::path& d) {
         EXPECT_EQ(read_text(d / "title.txt"), "T\n");
         EXPECT_EQ(read_text(d / "document.txt"), source);
       },
       true},
      {"extract --force where no copy of title.txt can be kept",
       [](const fs::path& d) {
         ASSERT_EQ(run_foliant(d, build_to("p.exe")).status, 0);
         write_text(d / "title.txt", "mine");
         write_text(d / "document.txt", "mine too");
         fs::permissions(d / "title.txt", fs::perms(0200));
         fs::permissions(d, fs::perms(0777));
       },
       {"extract", "p.exe", "--force"},
       1,
       [](const fs::path& d) {
         EXPECT_EQ(read_text(d / "title.txt"), "mine");
         EXPECT_EQ(read_text(d / "document.txt"), "mine too");
       },
       true},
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

// A file that is replaced keeps its permissions and its owner, as an editor's save keeps them.
TEST_F(output_places, a_replaced_file_keeps_its_mode_and_owner) {
  struct row {
    const char* name;
    std::vector<std::string> args;
    const char* output;
  };
  const row rows[] = {
      {"build", build_to("old.exe"), "old.exe"},
      {"run --output", {"run", "p.exe", "--keys", "Esc", "--output", "old.exe"}, "old.exe"},
      {"html", {"html", "p.exe", "-o", "old.exe"}, "old.exe"},
      {"extract --force", {"extract", "p.exe", "--force"}, "title.txt"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    TearDown();
    SetUp();
    ASSERT_EQ(run_foliant(dir, build_to("p.exe")).status, 0);
    const fs::path output = dir / r.output;
    write_text(output, "old");
    ASSERT_EQ(chmod(output.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) ASSERT_EQ(chown(output.c_str(), 65534, 65534), 0);
    result got = run_foliant(dir, r.args);
    ASSERT_EQ(got.status, 0) << got.err;
    struct stat st {};
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    EXPECT_NE(read_text(output), "old");
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
      EXPECT_EQ(st.st_uid, 65534u);
      EXPECT_EQ(st.st_gid, 65534u);
    }
  }
}

// A disk that fills up halfway through an output: the command fails with the reason (no advice
// about folders, which are fine) and leaves neither a cut output nor its staging file.
TEST_F(output_places, a_full_disk_leaves_no_output_and_no_staging_file) {
  const fs::path small = dir / "small";
  fs::create_directory(small);
  if (geteuid() != 0 ||
      std::system(
          ("mount -t tmpfs -o size=8k foliant-full " + small.string() + " 2>/dev/null").c_str()) !=
          0)
    GTEST_SKIP() << "needs root to mount a small tmpfs";
  // Larger than the disk, each output of it too, so every writing starts and fails on the way.
  std::string large;
  for (int line = 0; line < 600; ++line) large += std::string(50, char('a' + line % 26)) + "\n";
  write_text(dir / "large.txt", large);
  ASSERT_EQ(run_foliant(dir, {"build", "--title", "T", "large.txt", "-o", "p.exe"}).status, 0);
  struct row {
    const char* name;
    std::vector<std::string> args;
  };
  const std::string to = small.string() + "/";
  const row rows[] = {
      {"build", {"build", "--title", "T", "large.txt", "-o", to + "P.EXE"}},
      {"html", {"html", "p.exe", "-o", to + "p.html"}},
      {"run --output",
       {"run", "p.exe", "--keys", "Esc", "--dump", "png", "--scale", "8", "--output",
        to + "p.png"}},
      {"extract", {"extract", "p.exe", "-o", to + "x"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    result got = run_foliant(dir, r.args);
    EXPECT_EQ(got.status, 1) << got.err;
    EXPECT_NE(got.err.find("No space left on device"), std::string::npos) << got.err;
    EXPECT_EQ(got.err.find("check the folder"), std::string::npos) << got.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(small))
      if (entry.is_regular_file()) left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>{});
  }
  EXPECT_EQ(std::system(("umount " + small.string()).c_str()), 0);
}

// Standard output that cannot take what is written: every command says so and fails.
TEST_F(output_places, a_failed_standard_output_is_an_error) {
  ASSERT_EQ(run_foliant(dir, build_to("p.exe")).status, 0);
  struct row {
    const char* name;
    std::vector<std::string> args;
  };
  const row rows[] = {
      {"run --dump json", {"run", "p.exe", "--keys", "Esc", "--dump", "json"}},
      {"run --dump png", {"run", "p.exe", "--keys", "Esc", "--dump", "png"}},
      {"info", {"info", "p.exe"}},
      {"info --json", {"info", "p.exe", "--json"}},
      {"--help", {"--help"}},
      {"run --help", {"run", "--help"}},
      {"--version", {"--version"}},
      {"html -o -", {"html", "p.exe", "-o", "-"}},
      {"build -o -", build_to("-")},
  };
  for (const row& r : rows) {
    for (bool closed : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (closed ? ", standard output closed" : ", /dev/full"));
      result got = run_foliant(dir, r.args, {.out = "/dev/full", .close_out = closed});
      EXPECT_EQ(got.status, 1) << got.err;
      EXPECT_EQ(got.err.rfind("standard output: ", 0), 0u) << got.err;
      EXPECT_EQ(got.err.find("check the folder"), std::string::npos) << got.err;
    }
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
