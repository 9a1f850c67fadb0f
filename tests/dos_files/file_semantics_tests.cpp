// Create, open, read, write, close and the handle table, as DOS programs rely on them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pc/dos_files.h"
#include "tests/dos_files/drive_fixture.h"

namespace dos_files_test {
namespace {

using pc::dos_files;
using pc::dos_result;

constexpr std::uint16_t too_many_open_files = 0x04;
constexpr std::uint16_t access_denied = 0x05;
constexpr std::uint16_t invalid_handle = 0x06;
constexpr std::uint16_t invalid_access_code = 0x0C;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class file_semantics_test : public drive_fixture {
 protected:
  void SetUp() override {
    drive_fixture::SetUp();
    files = std::make_unique<dos_files>(drive, std::array<std::string, 3>{"", "", ""},
                                        std::function<void(std::uint8_t)>{});
  }
  void TearDown() override {
    files.reset();
    drive_fixture::TearDown();
  }

  std::uint16_t handle_of(dos_result result) {
    EXPECT_TRUE(result.ok) << "DOS error " << result.value;
    return result.value;
  }
  void write_text(std::uint16_t handle, std::string_view text) {
    dos_result written = files->write(handle, bytes_of(text));
    ASSERT_TRUE(written.ok) << "DOS error " << written.value;
    ASSERT_EQ(written.value, text.size());
  }
  mode_t mode_of(const fs::path& file) {
    struct stat st;
    EXPECT_EQ(stat(file.c_str(), &st), 0);
    return st.st_mode;
  }

  std::unique_ptr<dos_files> files;
};

TEST_F(file_semantics_test, create_cuts_an_existing_file_and_the_handle_writes_from_the_start) {
  write_host(drive / "OUT.TXT", "a much longer old content");
  std::uint16_t h = handle_of(files->create("OUT.TXT", 0));
  EXPECT_EQ(read_host(drive / "OUT.TXT"), "") << "cut at the create, before any write";
  write_text(h, "new");
  EXPECT_TRUE(files->close(h).ok);
  EXPECT_EQ(read_host(drive / "OUT.TXT"), "new");
}

TEST_F(file_semantics_test, open_keeps_the_content_and_writes_over_its_start) {
  write_host(drive / "OUT.TXT", "hello world");
  std::uint16_t h = handle_of(files->open("OUT.TXT", 2));
  EXPECT_EQ(read_host(drive / "OUT.TXT"), "hello world");
  write_text(h, "HEY");
  files->close(h);
  EXPECT_EQ(read_host(drive / "OUT.TXT"), "HEYlo world");
}

TEST_F(file_semantics_test, a_write_of_no_bytes_ends_the_file_at_the_position) {
  write_host(drive / "OUT.TXT", "hello world");
  std::uint16_t h = handle_of(files->open("OUT.TXT", 2));
  write_text(h, "HEY");
  dos_result ended = files->write(h, {});
  EXPECT_TRUE(ended.ok);
  EXPECT_EQ(ended.value, 0);
  EXPECT_EQ(read_host(drive / "OUT.TXT"), "HEY");
  write_text(h, "!");
  files->close(h);
  EXPECT_EQ(read_host(drive / "OUT.TXT"), "HEY!");
}

TEST_F(file_semantics_test, read_returns_the_bytes_then_nothing_at_the_end) {
  write_host(drive / "IN.TXT", std::string("ab\0\x1a\r\ncd", 8));
  std::uint16_t h = handle_of(files->open("in.txt", 0));
  std::uint8_t buffer[5];
  dos_result first = files->read(h, buffer);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), first.value),
            std::string("ab\0\x1a\r", 5));
  dos_result second = files->read(h, buffer);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), second.value), "\ncd");
  dos_result end = files->read(h, buffer);
  EXPECT_TRUE(end.ok);
  EXPECT_EQ(end.value, 0);
}

TEST_F(file_semantics_test, access_modes) {
  write_host(drive / "F.TXT", "content");
  struct row {
    std::uint8_t mode;
    std::uint16_t open_error;  // 0: opens
    bool reads = false;
    bool writes = false;
  };
  const std::vector<row> rows = {
      {0x00, 0, true, false},      {0x01, 0, false, true},
      {0x02, 0, true, true},       {0x03, invalid_access_code},
      {0x04, invalid_access_code}, {0x07, invalid_access_code},
      {0x0A, invalid_access_code},  // reserved bit 3
      {0x12, 0, true, true},       {0x40, 0, true, false},
      {0x42, 0, true, true},                                     // sharing modes 1 and 4
      {0x52, invalid_access_code}, {0x72, invalid_access_code},  // sharing modes 5 and 7
      {0x82, 0, true, true},                                     // private to this program
  };
  for (const row& r : rows) {
    SCOPED_TRACE("access mode " + std::to_string(r.mode));
    dos_result opened = files->open("F.TXT", r.mode);
    if (r.open_error) {
      EXPECT_FALSE(opened.ok);
      EXPECT_EQ(opened.value, r.open_error);
      continue;
    }
    ASSERT_TRUE(opened.ok) << "DOS error " << opened.value;
    std::uint8_t buffer[3];
    dos_result read = files->read(opened.value, buffer);
    EXPECT_EQ(read.ok, r.reads);
    if (!r.reads) {
      EXPECT_EQ(read.value, access_denied);
    }
    dos_result written = files->write(opened.value, bytes_of("C"));
    EXPECT_EQ(written.ok, r.writes);
    if (!r.writes) {
      EXPECT_EQ(written.value, access_denied);
    }
    files->close(opened.value);
  }
  EXPECT_EQ(read_host(drive / "F.TXT").size(), 7u);
}

TEST_F(file_semantics_test, a_read_only_file_is_neither_cut_nor_opened_for_writing) {
  write_host(drive / "RO.TXT", "keep me");
  fs::permissions(drive / "RO.TXT",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(files->create("RO.TXT", 0).value, access_denied);
  EXPECT_FALSE(files->create("RO.TXT", 0).ok);
  EXPECT_EQ(files->open("RO.TXT", 1).value, access_denied);
  EXPECT_EQ(files->open("RO.TXT", 2).value, access_denied);
  dos_result reading = files->open("RO.TXT", 0);
  EXPECT_TRUE(reading.ok);
  EXPECT_EQ(read_host(drive / "RO.TXT"), "keep me");
}

// The case a DOS program meets with a hidden or system file: create refuses it, open takes it.
TEST_F(file_semantics_test, a_hidden_or_system_file_refuses_create_and_opens_for_writing) {
  write_host(drive / "HIDDEN.TXT", "an old, longer content");
  fs::permissions(drive / "HIDDEN.TXT", fs::perms::sticky_bit, fs::perm_options::add);
  dos_result created = files->create("HIDDEN.TXT", 0);
  EXPECT_FALSE(created.ok);
  EXPECT_EQ(created.value, access_denied);
  EXPECT_EQ(read_host(drive / "HIDDEN.TXT"), "an old, longer content");
  std::uint16_t h = handle_of(files->open("hidden.txt", 2));
  write_text(h, "new");
  files->write(h, {});
  files->close(h);
  EXPECT_EQ(read_host(drive / "HIDDEN.TXT"), "new");
}

TEST_F(file_semantics_test, create_sets_the_attributes_it_is_given) {
  struct row {
    const char* name;
    std::uint16_t attributes;
    std::uint16_t create_error;  // 0: made
    bool writable_after = false;
    bool hidden_after = false;
  };
  const std::vector<row> rows = {
      {"NORMAL.TXT", 0x00, 0, true, false}, {"ARCHIVE.TXT", 0x20, 0, true, false},
      {"RO.TXT", 0x01, 0, false, false},    {"HIDDEN.TXT", 0x02, 0, true, true},
      {"SYSTEM.TXT", 0x04, 0, true, true},  {"ALL.TXT", 0x27, 0, false, true},
      {"LABEL", 0x08, access_denied},       {"FOLDER", 0x10, access_denied},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    dos_result created = files->create(r.name, r.attributes);
    if (r.create_error) {
      EXPECT_EQ(created.value, r.create_error);
      EXPECT_FALSE(fs::exists(fs::symlink_status(drive / r.name)));
      continue;
    }
    ASSERT_TRUE(created.ok);
    write_text(created.value, "written through the new handle");
    files->close(created.value);
    EXPECT_EQ(read_host(drive / r.name), "written through the new handle");
    EXPECT_EQ((mode_of(drive / r.name) & S_IWUSR) != 0, r.writable_after);
    EXPECT_EQ((mode_of(drive / r.name) & S_ISVTX) != 0, r.hidden_after);
    // A second create meets the attributes: read-only, hidden and system files refuse it.
    dos_result again = files->create(r.name, 0);
    EXPECT_EQ(again.ok, r.writable_after && !r.hidden_after);
    if (again.ok) files->close(again.value);
  }
}

TEST_F(file_semantics_test, twenty_handles_then_too_many_open_files) {
  std::vector<std::uint16_t> handles;
  for (int i = 0; i < 15; ++i) {
    dos_result opened = files->create("F" + std::to_string(i), 0);
    ASSERT_TRUE(opened.ok) << i;
    EXPECT_EQ(opened.value, 5 + i) << "lowest free handle";
  }
  write_host(drive / "OLD.TXT", "must survive");
  dos_result refused = files->create("OLD.TXT", 0);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, too_many_open_files);
  EXPECT_EQ(read_host(drive / "OLD.TXT"), "must survive") << "no handle, so nothing may be cut";
  EXPECT_EQ(files->open("OLD.TXT", 0).value, too_many_open_files);
  EXPECT_EQ(files->open("NUL", 2).value, too_many_open_files);
  EXPECT_FALSE(fs::exists(drive / "F15"));

  EXPECT_TRUE(files->close(9).ok);
  EXPECT_EQ(files->open("OLD.TXT", 0).value, 9);
  EXPECT_TRUE(files->close(1).ok);
  EXPECT_EQ(files->open("OLD.TXT", 0).value, 1) << "a preopened handle closed is free again";
}

TEST_F(file_semantics_test, handles_that_are_not_open) {
  std::uint8_t buffer[4];
  for (std::uint16_t h :
       {std::uint16_t{5}, std::uint16_t{19}, std::uint16_t{20}, std::uint16_t{0xFFFF}}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(files->close(h).value, invalid_handle);
    EXPECT_FALSE(files->close(h).ok);
    EXPECT_EQ(files->write(h, bytes_of("x")).value, invalid_handle);
    EXPECT_EQ(files->write(h, {}).value, invalid_handle);
    EXPECT_EQ(files->read(h, buffer).value, invalid_handle);
  }
  std::uint16_t h = handle_of(files->create("F.TXT", 0));
  EXPECT_TRUE(files->close(h).ok);
  EXPECT_EQ(files->close(h).value, invalid_handle) << "closed twice";
  EXPECT_EQ(files->write(h, bytes_of("x")).value, invalid_handle);
}

TEST_F(file_semantics_test, a_fifo_in_the_drive_is_refused_without_waiting) {
  ASSERT_EQ(mkfifo((drive / "PIPE").c_str(), 0666), 0);
  EXPECT_EQ(files->open("PIPE", 0).value, access_denied);
  EXPECT_EQ(files->open("PIPE", 2).value, access_denied);
  EXPECT_EQ(files->create("PIPE", 0).value, access_denied);
}

TEST_F(file_semantics_test, a_file_with_a_second_name_is_read_but_never_written) {
  write_host(sentinel / "victim.txt", "keep");
  fs::create_hard_link(sentinel / "victim.txt", drive / "LINKED.TXT");
  const std::string sentinel_before = snapshot(sentinel);
  EXPECT_EQ(files->create("LINKED.TXT", 0).value, access_denied);
  EXPECT_EQ(files->open("LINKED.TXT", 1).value, access_denied);
  EXPECT_EQ(files->open("LINKED.TXT", 2).value, access_denied);
  std::uint16_t h = handle_of(files->open("LINKED.TXT", 0));
  std::uint8_t buffer[8];
  EXPECT_EQ(files->read(h, buffer).value, 4);
  files->close(h);
  EXPECT_EQ(snapshot(sentinel), sentinel_before);
}

TEST_F(file_semantics_test, open_of_a_missing_file_makes_nothing) {
  EXPECT_EQ(files->open("MISSING.TXT", 2).value, 0x02);
  EXPECT_FALSE(fs::exists(drive / "MISSING.TXT"));
}

}  // namespace
}  // namespace dos_files_test
