// DOS file services as a program calls them (int 21h 3Ch, 3Dh, 3Eh, 3Fh, 40h): registers, carry
// flag and the bytes moved between the program's memory and the drive folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/pc/test_program.h"
#include "tests/support/scratch_folder.h"

namespace {

using pc_test::int21;
using pc_test::row_text;

constexpr std::uint16_t carry_flag = 0x0001;  // CF, bit 0 of FLAGS

struct drive_folder {
  test_support::scratch_folder folder{"file-services"};
  std::filesystem::path path = folder.path();
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST(dos_file_services, create_write_close_then_open_and_read_back) {
  drive_folder drive;
  pc_test::service_program p;
  std::uint16_t name = p.add_text(std::string_view("OUT.TXT\0", 8));
  std::uint16_t text = p.add_text("hello\x1A\r\n");
  std::uint8_t zeros[16] = {};
  std::uint16_t buffer = p.add_data(zeros);
  // The handles are not known in advance: every call after the first create uses handle 5, the
  // lowest one after the five that DOS opens for a program.
  std::size_t create = p.add(int21(0x3C, 0, 0, 0x0000, name));
  std::size_t write = p.add(int21(0x40, 0, 5, 8, text));
  std::size_t close = p.add(int21(0x3E, 0, 5));
  std::size_t open = p.add(int21(0x3D, 0x00, 0, 0, name));
  std::size_t read = p.add(int21(0x3F, 0, 5, 16, buffer));
  p.add(int21(0x3E, 0, 5));

  pc::options opts;
  opts.drive = drive.path;
  pc::machine m(opts);
  m.load(p.file());
  auto result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;

  for (std::size_t row : {create, write, close, open, read})
    EXPECT_FALSE(p.result(m, row).flags & carry_flag) << "call " << row;
  EXPECT_EQ(p.result(m, create).ax, 5);
  EXPECT_EQ(p.result(m, write).ax, 8) << "bytes written";
  EXPECT_EQ(p.result(m, read).ax, 8) << "bytes read";
  auto back = p.data(m, buffer, 9);
  EXPECT_EQ(std::string(back.begin(), back.end()), std::string("hello\x1A\r\n\0", 9));
  EXPECT_EQ(drive.read("OUT.TXT"), "hello\x1A\r\n");
}

TEST(dos_file_services, failures_set_carry_and_the_error_code) {
  drive_folder drive;
  pc_test::service_program p;
  std::uint16_t missing = p.add_text(std::string_view("MISSING.TXT\0", 12));
  std::string long_name(300, 'A');
  std::uint16_t unterminated = p.add_text(long_name);
  std::size_t open_missing = p.add(int21(0x3D, 0x02, 0, 0, missing));
  std::size_t close_bad = p.add(int21(0x3E, 0, 19));
  std::size_t no_nul = p.add(int21(0x3D, 0x00, 0, 0, unterminated));

  pc::options opts;
  opts.drive = drive.path;
  pc::machine m(opts);
  m.load(p.file());
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  EXPECT_TRUE(p.result(m, open_missing).flags & carry_flag);
  EXPECT_EQ(p.result(m, open_missing).ax, 0x02) << "file not found";
  EXPECT_TRUE(p.result(m, close_bad).flags & carry_flag);
  EXPECT_EQ(p.result(m, close_bad).ax, 0x06) << "invalid handle";
  EXPECT_TRUE(p.result(m, no_nul).flags & carry_flag);
  EXPECT_EQ(p.result(m, no_nul).ax, 0x03) << "no DOS name is that long: path not found";
}

TEST(dos_file_services, standard_output_is_the_screen) {
  pc_test::service_program p;
  std::uint16_t text = p.add_text("to CON\r\nnext");
  p.add(int21(0x40, 0, 1, 12, text));
  pc::machine m;
  m.load(p.file());
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  EXPECT_EQ(row_text(m, 0, 0, 7), "to CON ");
  EXPECT_EQ(row_text(m, 1, 0, 5), "next ");
}

}  // namespace
