// The MZ loader: what it refuses, and how it places a program (PSP, relocations, registers).
#include "platform/pc/loader.h"

#include <gtest/gtest.h>

#include <functional>

#include "binary/little_endian.h"
#include "platform/pc/memory_access.h"
#include "tests/pc/test_program.h"
#include "tests/support/program_image.h"

namespace {

using binary::read_word;
using binary::write_word;

// A program file with a 32-byte header (2 paragraphs), the given image, entry CS:IP = 0:0.
std::vector<std::uint8_t> mz_file(std::vector<std::uint8_t> image, std::uint16_t minimum_extra = 0,
                                  std::uint16_t maximum_extra = 0xFFFF) {
  binary::mz_header h;
  h.header_paragraphs = 2;
  h.minimum_extra = minimum_extra;
  h.maximum_extra = maximum_extra;
  h.initial_ss = 0x0000;  // SS = load segment
  h.initial_sp = 0x0400;
  h.relocation_table = 0x001C;
  return test_support::mz_file(h, image);
}

// mov ax, 4C2Ah; int 21h
const std::vector<std::uint8_t> exit_42 = {0xB8, 0x2A, 0x4C, 0xCD, 0x21};

struct refusal {
  const char* name;
  std::function<std::vector<std::uint8_t>()> file;
  const char* reason;  // a piece of the one-line message
};

TEST(mz_loader, refuses_files_it_cannot_run) {
  const refusal cases[] = {
      {"an empty file", [] { return std::vector<std::uint8_t>{}; }, "MZ"},
      {"not MZ",
       [] {
         auto f = mz_file(exit_42);
         f[0] = 'P';
         f[1] = 'K';
         return f;
       },
       "MZ"},
      {"a text file",
       [] {
         std::string t = "hello\r\n";
         return std::vector<std::uint8_t>(t.begin(), t.end());
       },
       "MZ"},
      {"a header cut short",
       [] {
         auto f = mz_file(exit_42);
         f.resize(20);
         return f;
       },
       "truncated"},
      {"pages past the end of the file",
       [] {
         auto f = mz_file(exit_42);
         write_word(f, 0x04, 3);
         return f;
       },
       "truncated"},
      {"last-page bytes past the end of the file",
       [] {
         auto f = mz_file(exit_42);
         write_word(f, 0x02, 200);
         return f;
       },
       "truncated"},
      {"image cut off",
       [] {
         auto f = mz_file(exit_42);
         f.pop_back();
         return f;
       },
       "truncated"},
      {"a page count of 0",
       [] {
         auto f = mz_file(exit_42);
         write_word(f, 0x04, 0);
         return f;
       },
       "page count"},
      {"512 bytes in the last page",
       [] {
         auto f = mz_file(exit_42);
         write_word(f, 0x02, 512);
         return f;
       },
       "last page"},
      {"a header larger than the program",
       [] {
         auto f = mz_file(exit_42);
         write_word(f, 0x08, 3);
         return f;
       },
       "header"},
      {"a header too small for its fields",
       [] {
         auto f = mz_file(exit_42);
         write_word(f, 0x08, 1);
         return f;
       },
       "header"},
      {"a relocation table past the header",
       [] {
         auto f = mz_file(exit_42);
         write_word(f, 0x06, 2);
         write_word(f, 0x18, 0x001C);
         return f;
       },
       "relocation"},
      {"more memory than there is", [] { return mz_file(exit_42, 0xFFFF); }, "not enough memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pc::machine m;
    try {
      m.load(c.file());
      ADD_FAILURE() << "loaded";
    } catch (const pc::load_error& e) {
      std::string message = e.what();
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    }
  }
}

TEST(mz_loader, memory_needed_against_memory_free) {
  // Free memory runs from the PSP to 640 KiB; needed is the image, the minimum extra and the PSP.
  std::uint32_t free_paragraphs = pc::memory_top / 16 - pc::default_psp_segment;
  std::uint32_t image_paragraphs = 1;  // exit_42 is 5 bytes
  std::uint16_t fits = std::uint16_t(free_paragraphs - image_paragraphs - 16);

  pc::machine m;
  EXPECT_NO_THROW(m.load(mz_file(exit_42, fits)));
  try {
    m.load(mz_file(exit_42, std::uint16_t(fits + 1)));
    ADD_FAILURE() << "loaded one paragraph too many";
  } catch (const pc::load_error& e) {
    EXPECT_EQ(std::string(e.what()), "not enough memory: needs " +
                                         std::to_string((free_paragraphs + 1) * 16) + " bytes, " +
                                         std::to_string(free_paragraphs * 16) + " free");
  }
}

TEST(mz_loader, a_refused_file_leaves_the_loaded_program) {
  pc::machine m;
  m.load(mz_file(exit_42));
  EXPECT_THROW(m.load(mz_file(exit_42, 0xFFFF)), pc::load_error);
  auto result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
  EXPECT_EQ(result.exit_code, 42);
}

TEST(mz_loader, builds_the_psp) {
  struct row {
    const char* name;
    std::uint16_t maximum_extra;
    std::uint16_t memory_top;  // relative to the PSP segment
  } rows[] = {
      {"the maximum extra fits", 0x20, 1 + 0x20 + 0x10},
      {"all free memory when the maximum asks more", 0xFFFF, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    pc::machine m;
    m.load(mz_file(exit_42, 0, r.maximum_extra));
    auto memory = m.memory();
    std::uint32_t psp = m.psp_segment() * 16u;
    EXPECT_EQ(memory[psp], 0xCD);
    EXPECT_EQ(memory[psp + 1], 0x20);
    std::uint16_t top =
        r.memory_top ? std::uint16_t(m.psp_segment() + r.memory_top) : pc::memory_top / 16;
    EXPECT_EQ(read_word(memory, psp + 2), top);
    EXPECT_EQ(memory[psp + 0x80], 0) << "empty command tail";
    EXPECT_EQ(memory[psp + 0x81], 0x0D);
    EXPECT_EQ(memory[psp + 0x100], 0xB8) << "the image follows the PSP";
  }
}

TEST(mz_loader, applies_relocations) {
  std::vector<std::uint8_t> image = exit_42;
  image.resize(0x30, 0x90);
  write_word(image, 0x10, 0x1234);  // relocated: at 0000:0010
  write_word(image, 0x12,
             0x0007);  // relocated through a segment: at 0001:0004 is image offset 0x14
  write_word(image, 0x14, 0x0007);
  write_word(image, 0x16, 0x5555);  // not relocated
  auto file = mz_file(image);
  // Grow the header to 3 paragraphs to hold two entries at offset 0x20.
  file.insert(file.begin() + 32, 16, 0);
  write_word(file, 0x08, 3);
  write_word(file, 0x06, 2);
  write_word(file, 0x18, 0x0020);
  write_word(file, 0x20, 0x0010);
  write_word(file, 0x22, 0x0000);
  write_word(file, 0x24, 0x0004);
  write_word(file, 0x26, 0x0001);
  test_support::set_mz_size(file);

  pc::machine m;
  m.load(file);
  std::uint16_t load_segment = std::uint16_t(m.psp_segment() + 0x10);
  std::uint32_t image_at = load_segment * 16u;
  auto memory = m.memory();
  EXPECT_EQ(read_word(memory, image_at + 0x10), std::uint16_t(0x1234 + load_segment));
  EXPECT_EQ(read_word(memory, image_at + 0x12), 0x0007) << "no entry names this word";
  EXPECT_EQ(read_word(memory, image_at + 0x14), std::uint16_t(0x0007 + load_segment));
  EXPECT_EQ(read_word(memory, image_at + 0x16), 0x5555);
}

TEST(mz_loader, starts_at_the_entry_the_header_gives) {
  struct row {
    const char* name;
    std::uint16_t cs, ip;
    std::size_t code_at;  // where in the image the code sits
  } rows[] = {
      {"CS:IP = 0:0", 0x0000, 0x0000, 0},
      {"IP into the image", 0x0000, 0x0020, 0x20},
      {"CS relative to the load segment", 0x0002, 0x0004, 0x24},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::uint8_t> image(0x40, 0xF4);  // hlt everywhere else: a wrong start faults
    std::copy(exit_42.begin(), exit_42.end(), image.begin() + r.code_at);
    auto file = mz_file(image);
    write_word(file, 0x14, r.ip);
    write_word(file, 0x16, r.cs);
    pc::machine m;
    m.load(file);
    auto result = m.run();
    ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
    EXPECT_EQ(result.exit_code, 42);
  }
}

TEST(mz_loader, takes_the_signature_either_way_round) {
  auto file = mz_file(exit_42);
  file[0] = 'Z';
  file[1] = 'M';
  pc::machine m;
  m.load(file);
  EXPECT_EQ(m.run().exit_code, 42);
}

TEST(mz_loader, a_longer_file_than_the_header_says_loads_only_the_stated_part) {
  auto file = mz_file(exit_42);
  file.insert(file.end(), 600, 0xEE);  // data after the program, as overlays leave it
  std::size_t stated = 32 + exit_42.size();
  write_word(file, 0x02, std::uint16_t(stated % 512));
  write_word(file, 0x04, std::uint16_t((stated + 511) / 512));
  pc::machine m;
  m.load(file);
  EXPECT_NE(m.memory()[m.psp_segment() * 16u + 0x100 + exit_42.size()], 0xEE);
  EXPECT_EQ(m.run().exit_code, 42);
}

TEST(mz_loader, segments_wrap_onto_the_psp_as_in_a_deliverable) {
  // CS and SS relative FFF0h, IP 0100h, SP FFFEh: the program checks CS = DS = ES = SS, SP and IP.
  pc::machine m;
  m.load(pc_test::wrap_in_mz(pc_test::program_image("segments")));
  auto result = m.run();
  ASSERT_EQ(result.reason, pc::stop_reason::ended) << result.message;
  EXPECT_EQ(result.exit_code, 0) << "bits: 1 DS, 2 ES, 4 SS differ from CS; 8 SP; 16 IP";
}

}  // namespace
