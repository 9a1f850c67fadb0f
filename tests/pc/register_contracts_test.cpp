// What each service keeps of the caller's registers under strict services, as the BIOS and DOS
// manuals promise it: a program calls every service with known values in every register, under
// several seeds, and each kept register must come back as it went in while the rest change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "binary/little_endian.h"
#include "tests/pc/test_program.h"
#include "tests/support/scratch_folder.h"

namespace {

using pc_test::int10;
using pc_test::int16;
using pc_test::int21;

enum reg { ax, bx, cx, dx, si, di, bp };
const char* const reg_names[] = {"AX", "BX", "CX", "DX", "SI", "DI", "BP"};

std::uint16_t value_of(const pc_test::call& c, reg r) {
  const std::uint16_t values[] = {c.ax, c.bx, c.cx, c.dx, c.si, c.di, c.bp};
  return values[r];
}

constexpr std::uint16_t carry_flag = 0x0001;
constexpr std::uint16_t zero_flag = 0x0040;
constexpr std::uint16_t status_flags = 0x08D5;  // CF PF AF ZF SF OF

struct row {
  const char* service;
  pc_test::call call;
  std::vector<reg> keeps;      // the IBM BIOS and DOS manuals' promise
  std::vector<reg> destroyed;  // neither kept nor answered in: strict services change them
  std::uint16_t flags_defined = 0;
};

TEST(register_contracts, each_service_keeps_what_it_promises_and_no_more) {
  test_support::scratch_folder drive("pc-contracts");
  pc_test::service_program p;
  std::uint16_t name = p.add_text(std::string_view("KEPT.TXT\0", 9));
  std::uint16_t dollar = p.add_text("ok$");
  std::uint8_t record[8] = {6, 0};
  std::uint16_t line = p.add_data(record);
  std::uint8_t buffer[8] = {};
  std::uint16_t into = p.add_data(buffer);

  // Video services keep BX, CX and DX; AX, SI, DI and BP are theirs to change. Keyboard services
  // change AX alone; DOS changes only what it answers in. The handle calls use handle 5, the first
  // after the five DOS opens.
  std::vector<reg> video_destroyed = {ax, si, di, bp};
  std::vector<reg> all_but_ax = {bx, cx, dx, si, di, bp};
  std::vector<reg> everything = {ax, bx, cx, dx, si, di, bp};
  std::vector<row> rows = {
      {"set cursor", int10(0x02, 0x11, 0x0000, 0x1234, 0x0A05), {bx, cx, dx}, video_destroyed},
      {"read cursor", int10(0x03, 0x22, 0x0000, 0x1234, 0x5678), {bx}, video_destroyed},
      {"scroll up", int10(0x06, 0x01, 0x0700, 0x0000, 0x184F), {bx, cx, dx}, video_destroyed},
      {"scroll down", int10(0x07, 0x01, 0x0700, 0x0000, 0x184F), {bx, cx, dx}, video_destroyed},
      {"read cell", int10(0x08, 0x33, 0x0000, 0x1234, 0x5678), {bx, cx, dx}, {si, di, bp}},
      {"write copies", int10(0x09, 'A', 0x0007, 0x0001, 0x5678), {bx, cx, dx}, video_destroyed},
      {"teletype", int10(0x0E, 'B', 0x0000, 0x1234, 0x5678), {bx, cx, dx}, video_destroyed},
      {"video mode", int10(0x0F, 0x44, 0x0055, 0x1234, 0x5678), {cx, dx}, {si, di, bp}},
      {"read key", int16(0x00), all_but_ax, {}},
      {"line input", int21(0x0A, 0x66, 0x1111, 0x2222, line), everything, {}},
      {"character output", int21(0x02, 0x66, 0x1111, 0x2222, 'x'), all_but_ax, {}},
      {"print string", int21(0x09, 0x66, 0x1111, 0x2222, dollar), all_but_ax, {}},
      {"key waiting, none", int16(0x01), all_but_ax, {ax}, zero_flag},
      {"DOS version", int21(0x30, 0x00, 0x1111, 0x2222, 0x3333), {dx, si, di, bp}, {}},
      {"create", int21(0x3C, 0x66, 0x1111, 0x0000, name), all_but_ax, {}, carry_flag},
      {"write", int21(0x40, 0x66, 5, 2, dollar), all_but_ax, {}, carry_flag},
      {"close", int21(0x3E, 0x66, 5, 0x2222, 0x3333), all_but_ax, {}, carry_flag},
      {"open", int21(0x3D, 0x00, 0x1111, 0x2222, name), all_but_ax, {}, carry_flag},
      {"read", int21(0x3F, 0x66, 5, 8, into), all_but_ax, {}, carry_flag},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].call.si = std::uint16_t(0x5100 + i);
    rows[i].call.di = std::uint16_t(0xD100 + i);
    rows[i].call.bp = std::uint16_t(0xB100 + i);
    p.add(rows[i].call);
  }

  // Per row and register, the values seen under each seed; per row, the undefined flags.
  std::map<std::pair<std::size_t, reg>, std::vector<std::uint16_t>> seen;
  std::map<std::size_t, std::vector<std::uint16_t>> undefined_flags;
  for (std::uint64_t seed : {1ull, 2ull, 0x5EEDull, 0xFEEDFACEull, 0xC0FFEEull}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::filesystem::remove(drive / "KEPT.TXT");
    pc::options opts;
    opts.drive = drive.path();
    opts.scramble_seed = seed;
    pc::machine m(opts);
    m.load(p.file());
    m.push_key(0x1E61);  // a, for read key
    m.push_key(0x1C0D);  // Enter, for line input
    auto result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const row& r = rows[i];
      SCOPED_TRACE(r.service);
      pc_test::call back = p.result(m, i);
      for (reg k : r.keeps) EXPECT_EQ(value_of(back, k), value_of(r.call, k)) << reg_names[k];
      for (reg d : r.destroyed) seen[{i, d}].push_back(value_of(back, d));
      if (r.flags_defined & carry_flag) {
        EXPECT_FALSE(back.flags & carry_flag) << "succeeded";
      }
      if (r.flags_defined & zero_flag) {
        EXPECT_TRUE(back.flags & zero_flag) << "no key waits";
      }
      undefined_flags[i].push_back(back.flags & status_flags & ~r.flags_defined);
    }
  }
  // Strictness itself: what is not promised does not come back as it went in, and differs
  // between seeds.
  for (const auto& [where, values] : seen) {
    const row& r = rows[where.first];
    SCOPED_TRACE(std::string(r.service) + " " + reg_names[where.second]);
    std::uint16_t given = value_of(r.call, where.second);
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [&](auto v) { return v != given; }));
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [&](auto v) { return v != values[0]; }));
  }
  for (const auto& [i, flags] : undefined_flags) {
    SCOPED_TRACE(rows[i].service);
    EXPECT_TRUE(std::any_of(flags.begin(), flags.end(), [&](auto f) { return f != flags[0]; }))
        << "status flags the service does not answer in are scrambled";
  }
}

// The control flags come back from every service as the caller left them, however far back the
// instruction that set them ran: the program changes DF and IF by CLD, STD, CLI, STI and POPF
// between video calls, each call's FLAGS stored by PUSHF.
TEST(register_contracts, control_flags_come_back_as_the_program_left_them) {
  constexpr std::uint16_t df = 0x0400, if_ = 0x0200;
  const std::uint16_t expected[] = {if_, df | if_, df | if_, if_, 0, 0,
                                    if_, df | if_, df | if_, 0,   0};
  for (bool strict : {true, false}) {
    SCOPED_TRACE(strict ? "strict services" : "kind services");
    pc::options opts;
    opts.strict_services = strict;
    pc::machine m(opts);
    m.load(pc_test::wrap_in_mz(pc_test::program_image("control_flags")));
    auto result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
    std::uint32_t base = std::uint32_t(m.psp_segment()) * 16 + 0x0200;
    for (std::size_t i = 0; i < std::size(expected); ++i)
      EXPECT_EQ(binary::read_word(m.memory(), base + 2 * std::uint32_t(i)) & (df | if_),
                expected[i])
          << "call " << i;
  }
}

TEST(register_contracts, kind_services_keep_every_register_they_do_not_answer_in) {
  pc_test::service_program p;
  pc_test::call c = int10(0x02, 0x11, 0x0000, 0x1234, 0x0A05);
  c.si = 0x5151;
  c.di = 0xD1D1;
  c.bp = 0xB9B9;
  p.add(c);
  pc::options opts;
  opts.strict_services = false;
  pc::machine m(opts);
  m.load(p.file());
  ASSERT_EQ(m.run().reason, pc::stop_reason::ended);
  pc_test::call back = p.result(m, 0);
  EXPECT_EQ(back.ax, c.ax);
  EXPECT_EQ(back.si, c.si);
  EXPECT_EQ(back.di, c.di);
  EXPECT_EQ(back.bp, c.bp);
}

}  // namespace
