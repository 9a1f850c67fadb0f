// Hostile program files in the PC: damaged MZ headers, random images behind valid and invalid
// headers, stacks that run over the image, code that writes everywhere, damaged viewers and names
// that aim outside the drive folder. Every run stops with a message (a load_error, a fault, the
// end or a key wait), within its instruction budget, and nothing outside the drive folder changes.
#include <gtest/gtest.h>
#include <viewer/viewer_layout.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "document/program_file.h"
#include "tests/hostile/hostile_run.h"
#include "tests/support/pc_keys.h"

namespace hostile {
namespace {

constexpr std::uint64_t small_budget = 50'000;
constexpr std::uint64_t viewer_budget = 1'000'000;  // many times one full redraw

// mov ax,4C00h; int 21h: ends with exit code 0. Pushing a word first needs a usable stack.
const bytes ends_at_once = {0xB8, 0x00, 0x4C, 0xCD, 0x21};
const bytes pushes_then_ends = {0x6A, 0x00, 0xB8, 0x00, 0x4C, 0xCD, 0x21};

constexpr std::uint16_t load_segment = 0x0810;  // where the PC places images: PSP 0800h + 10h
std::uint16_t relative(std::uint16_t segment) { return std::uint16_t(segment - load_segment); }

enum class expect { refused, ends, faults };

struct header_case {
  const char* name;
  const bytes* image;
  std::function<void(bytes&)> damage;
  expect outcome;
  const char* reason;  // what the refusal or the fault must say; the end has none
};
void PrintTo(const header_case& c, std::ostream* os) { *os << c.name; }

// The loader's rules come from the MZ format: the header's size fields against the file, the
// relocation table inside the header, the memory asked for against the memory free.
const header_case header_cases[] = {
    {"no_mz_signature", &ends_at_once, [](bytes& f) { f[0] = 'X'; }, expect::refused,
     "does not start with \"MZ\""},
    {"shorter_than_the_header_fields", &ends_at_once, [](bytes& f) { f.resize(20); },
     expect::refused, "too short for an MZ header"},
    {"page_count_0", &ends_at_once, [](bytes& f) { write_word(f, mz::pages, 0); }, expect::refused,
     "the page count is 0"},
    {"512_bytes_in_the_last_page", &ends_at_once,
     [](bytes& f) { write_word(f, mz::last_page_bytes, 512); }, expect::refused,
     "more than a 512-byte page holds"},
    {"pages_past_the_end_of_the_file", &ends_at_once, [](bytes& f) { write_word(f, mz::pages, 2); },
     expect::refused, "truncated: the MZ header gives a size of 581 bytes"},
    {"header_of_one_paragraph", &ends_at_once,
     [](bytes& f) { write_word(f, mz::header_paragraphs, 1); }, expect::refused,
     "cannot hold its own fields"},
    {"header_larger_than_the_file", &ends_at_once,
     [](bytes& f) { write_word(f, mz::header_paragraphs, 0x100); }, expect::refused,
     "is larger than the program"},
    {"relocation_table_outside_the_header", &ends_at_once,
     [](bytes& f) {
       write_word(f, mz::relocations, 3);
       write_word(f, mz::relocation_table, 0x3C);
     },
     expect::refused, "lies outside the header"},
    {"more_memory_than_there_is", &ends_at_once,
     [](bytes& f) { write_word(f, mz::minimum_extra, 0xFFFF); }, expect::refused,
     "not enough memory"},
    {"image_larger_than_conventional_memory", &ends_at_once,
     [](bytes& f) {
       f.resize(700 * 1024);
       write_word(f, mz::last_page_bytes, 0);
       write_word(f, mz::pages, 1400);
       write_word(f, mz::minimum_extra, 0);
     },
     expect::refused, "not enough memory"},
    {"maximum_extra_0", &ends_at_once, [](bytes& f) { write_word(f, mz::maximum_extra, 0); },
     expect::ends, ""},
    {"relocation_at_the_top_of_memory", &ends_at_once,
     [](bytes& f) {
       write_word(f, mz::relocations, 1);
       write_word(f, mz::relocation_table, 0x1C);
       write_word(f, 0x1C, 0xFFFF);
       write_word(f, 0x1E, 0xFFFF);
     },
     expect::ends, ""},
    {"entry_in_video_memory", &ends_at_once,
     [](bytes& f) {
       write_word(f, mz::initial_cs, relative(0xB800));
       write_word(f, mz::initial_ip, 0);
     },
     expect::faults, "left conventional memory (no RAM at linear address B8000h) at B800:0000"},
    {"entry_in_the_rom_area", &ends_at_once,
     [](bytes& f) {
       write_word(f, mz::initial_cs, relative(0xF000));
       write_word(f, mz::initial_ip, 0xFFF0);
     },
     expect::faults,
     "left conventional memory (instruction fetch of 1 bytes at linear address 100000h"},
    {"stack_at_the_top_of_1_mib", &pushes_then_ends,
     [](bytes& f) {
       write_word(f, mz::initial_ss, relative(0xFFFF));
       write_word(f, mz::initial_sp, 0xFFFE);
     },
     expect::faults, "write of 2 bytes at linear address 10FFECh"},
};

class damaged_headers : public ::testing::TestWithParam<header_case> {};

TEST_P(damaged_headers, stop_with_a_message) {
  const header_case& c = GetParam();
  bytes file = wrap_in_mz(*c.image);
  c.damage(file);
  sandbox box;
  outcome out = box.run(file, small_budget);
  switch (c.outcome) {
    case expect::refused:
      ASSERT_TRUE(out.refused) << "loaded, and the run stopped: " << out.last.message;
      EXPECT_NE(out.refused->find(c.reason), std::string::npos) << *out.refused;
      break;
    case expect::ends:
      ASSERT_FALSE(out.refused) << *out.refused;
      EXPECT_EQ(out.last.reason, pc::stop_reason::ended) << out.last.message;
      EXPECT_EQ(out.last.exit_code, 0);
      break;
    case expect::faults:
      ASSERT_FALSE(out.refused) << *out.refused;
      EXPECT_EQ(out.last.reason, pc::stop_reason::fault) << out.last.message;
      EXPECT_NE(out.last.message.find(c.reason), std::string::npos) << out.last.message;
      break;
  }
  EXPECT_EQ(box.changes_outside_drive(), "");
}

INSTANTIATE_TEST_SUITE_P(mz, damaged_headers, ::testing::ValuesIn(header_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(stack_overflow, pushing_for_ever_runs_over_the_code_and_faults) {
  // The pushed FFFFh words land on the jump back: FF FF is no instruction.
  sandbox box;
  outcome out = box.run(wrap_in_mz(program_image("push_forever")), 2'000'000);
  ASSERT_FALSE(out.refused) << *out.refused;
  EXPECT_EQ(out.last.reason, pc::stop_reason::fault) << out.last.message;
  EXPECT_NE(out.last.message.find("bad opcode"), std::string::npos) << out.last.message;
}

TEST(stack_overflow, calling_for_ever_runs_over_the_code_and_faults) {
  // The return addresses (0103h) land on the call itself, and what is left of it sends execution
  // on past the end of the code segment, where a 386 faults.
  sandbox box;
  outcome out = box.run(wrap_in_mz(program_image("call_forever")), 2'000'000);
  ASSERT_FALSE(out.refused) << *out.refused;
  EXPECT_EQ(out.last.reason, pc::stop_reason::fault) << out.last.message;
  EXPECT_NE(out.last.message.find("ran past offset FFFFh"), std::string::npos) << out.last.message;
  EXPECT_LE(out.instructions, 2'000'000u * std::uint64_t(out.rounds));
  EXPECT_EQ(box.changes_outside_drive(), "");
}

TEST(bad_opcodes, far_call_through_a_register) {
  // FF D8 would be call far through AX; FF E8 jmp far through AX. A far pointer must lie in memory,
  // so the 386 raises invalid opcode for both: the run stops with a fault. (Unicorn 2.0.1 aborts
  // the process translating these; the PC must turn that into a fault, not die with it.)
  for (bytes image : {bytes{0xFF, 0xD8}, bytes{0xFF, 0xE8}, bytes{0x90, 0xFF, 0xDE},
                      bytes{0x66, 0xFF, 0xD8}, bytes{0xF3, 0xFF, 0xEF}}) {
    image.insert(image.end(), ends_at_once.begin(), ends_at_once.end());
    sandbox box;
    outcome out = box.run(wrap_in_mz(image), small_budget);
    ASSERT_FALSE(out.refused) << *out.refused;
    EXPECT_EQ(out.last.reason, pc::stop_reason::fault) << out.last.message;
  }
}

TEST(writes_anywhere, filling_all_memory_outside_the_program_leaves_the_pc_working) {
  // The services live on the host side, so wiped interrupt vectors stop nothing, and cursor
  // places and sizes far off the screen in the BIOS data area reach no memory beyond video memory.
  sandbox box;
  outcome out = box.run(wrap_in_mz(program_image("write_everywhere")), 20'000'000);
  ASSERT_FALSE(out.refused) << *out.refused;
  EXPECT_EQ(out.last.reason, pc::stop_reason::ended) << out.last.message;
  EXPECT_EQ(out.last.exit_code, 7);
  EXPECT_EQ(box.changes_outside_drive(), "");
}

TEST(writes_anywhere, a_write_past_1_mib_faults) {
  sandbox box;
  outcome out = box.run(wrap_in_mz(program_image("write_past_memory")), small_budget);
  ASSERT_FALSE(out.refused) << *out.refused;
  EXPECT_EQ(out.last.reason, pc::stop_reason::fault) << out.last.message;
  EXPECT_NE(out.last.message.find("memory"), std::string::npos) << out.last.message;
}

// How many random cases a test tries: FOLIANT_HOSTILE_SEEDS=N for a longer sweep.
std::uint64_t seed_count(std::uint64_t usual) {
  const char* given = std::getenv("FOLIANT_HOSTILE_SEEDS");
  return given ? std::strtoull(given, nullptr, 0) : usual;
}

// A random run has stopped properly: a message, the budget kept, nothing outside the drive touched.
void expect_a_proper_stop(const outcome& out, const sandbox& box, std::uint64_t budget,
                          const std::string& row) {
  if (out.refused) {
    EXPECT_FALSE(out.refused->empty()) << row << ": refused without a message";
  } else {
    EXPECT_FALSE(out.last.message.empty()) << row << ": stopped without a message";
    EXPECT_LE(out.instructions, budget * std::uint64_t(out.rounds)) << row;
  }
  EXPECT_EQ(box.changes_outside_drive(), "") << row;
}

bytes random_bytes(std::mt19937_64& random, std::size_t size) {
  std::uniform_int_distribution<int> byte(0, 255);
  bytes out(size);
  for (auto& b : out) b = std::uint8_t(byte(random));
  return out;
}

TEST(random_images, behind_a_valid_header) {
  sandbox box;
  for (std::uint64_t seed = 1; seed <= seed_count(200); ++seed) {
    std::mt19937_64 random(seed);
    std::size_t size = std::uniform_int_distribution<std::size_t>(1, 4096)(random);
    bytes file = wrap_in_mz(random_bytes(random, size));
    outcome out = box.run(file, small_budget, random_keys(random, 24));
    std::string row = "seed " + std::to_string(seed);
    ASSERT_FALSE(out.refused) << row << ": a valid header was refused: " << *out.refused;
    expect_a_proper_stop(out, box, small_budget, row);
  }
}

TEST(random_images, behind_random_headers) {
  sandbox box;
  for (std::uint64_t seed = 1; seed <= seed_count(300); ++seed) {
    std::mt19937_64 random(seed);
    std::size_t size = std::uniform_int_distribution<std::size_t>(1, 2048)(random);
    bytes file = wrap_in_mz(random_bytes(random, size));
    // Some fields or all of them random; the signature kept half of the time.
    bytes header = random_bytes(random, 64);
    int fields = std::uniform_int_distribution<int>(1, 12)(random);
    for (int i = 0; i < fields; ++i) {
      std::size_t at = 2 * std::uniform_int_distribution<std::size_t>(1, 13)(random);
      file[at] = header[at];
      file[at + 1] = header[at + 1];
    }
    if (seed % 2) {
      file[0] = header[0];
      file[1] = header[1];
    }
    outcome out = box.run(file, small_budget, random_keys(random, 24));
    expect_a_proper_stop(out, box, small_budget, "seed " + std::to_string(seed));
  }
}

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

bytes viewer_file() {
  std::string text;
  for (int i = 0; i < 60; ++i)
    text += "~0ELine " + std::to_string(i) + " ~#" + std::to_string(i % 10) + " text\r\n";
  return document::build_program_file(bytes_of("Hostile"), bytes_of(text));
}

// Keys for a viewer: commands, T with names that aim outside the drive folder, Esc last.
std::vector<std::uint16_t> viewer_keys(std::mt19937_64& random, const sandbox& box) {
  namespace keys = test_support::keys;
  const std::string names[] = {"..\\SENTINEL\\KEEP.TXT",
                               "OUT\\KEEP.TXT",
                               "..\\WORKING\\HERE.TXT",
                               box.sentinel().string() + "/KEEP.TXT",
                               "LPT1",
                               "OUT.TXT"};
  std::vector<std::uint16_t> out = random_keys(random, 16);
  for (int i = 0; i < 3; ++i) {
    out.push_back(0x1474);  // T
    for (std::uint16_t k :
         keys::typed_text(names[std::uniform_int_distribution<int>(0, 5)(random)]))
      out.push_back(k);
    out.push_back(keys::enter);
  }
  auto more = random_keys(random, 16);
  out.insert(out.end(), more.begin(), more.end());
  out.push_back(keys::esc);
  return out;
}

TEST(damaged_viewers, random_bytes_of_the_image_changed) {
  const bytes intact = viewer_file();
  sandbox box;
  for (std::uint64_t seed = 1; seed <= seed_count(100); ++seed) {
    std::mt19937_64 random(seed);
    bytes file = intact;
    // Mostly the viewer's code, sometimes anywhere in the image.
    std::size_t code_end = 64 + viewer_layout::viewer_code_end - viewer_layout::image_start;
    std::size_t last = seed % 3 ? code_end - 1 : file.size() - 1;
    int flips = std::uniform_int_distribution<int>(1, 12)(random);
    for (int i = 0; i < flips; ++i)
      file[std::uniform_int_distribution<std::size_t>(64, last)(random)] ^=
          std::uint8_t(std::uniform_int_distribution<int>(1, 255)(random));
    outcome out = box.run(file, viewer_budget, viewer_keys(random, box), 8);
    expect_a_proper_stop(out, box, viewer_budget, "seed " + std::to_string(seed));
  }
}

TEST(damaged_viewers, stack_placed_over_the_image) {
  const bytes intact = viewer_file();
  std::uint16_t image_end = std::uint16_t(viewer_layout::image_start + intact.size() - 64);
  const std::uint16_t stack_tops[] = {std::uint16_t(image_end - 2),
                                      std::uint16_t(viewer_layout::text + 40),
                                      std::uint16_t(viewer_layout::viewer_code + 64),
                                      0x0100,
                                      0x0000,
                                      0x0001};
  sandbox box;
  for (std::uint16_t sp : stack_tops) {
    std::mt19937_64 random(sp);
    bytes file = intact;
    write_word(file, mz::initial_sp, sp);
    outcome out = box.run(file, viewer_budget, viewer_keys(random, box), 8);
    expect_a_proper_stop(out, box, viewer_budget, "SP " + std::to_string(sp));
  }
}

// The viewer trusts its document image; one that breaks every rule may send it reading through
// the whole segment or painting garbage, but the run still stops or waits within its budget.
TEST(damaged_viewers, document_headers_and_texts_that_break_the_rules) {
  namespace keys = test_support::keys;
  auto at = [](std::uint16_t position) {
    return std::size_t(position - viewer_layout::image_start + 64);
  };
  struct damage {
    const char* name;
    std::function<void(bytes&)> apply;
  };
  const damage damages[] = {
      {"entry_count_32767",
       [&](bytes& f) { write_word(f, at(viewer_layout::entry_count), 0x7FFF); }},
      {"entry_count_minus_1",
       [&](bytes& f) { write_word(f, at(viewer_layout::entry_count), 0xFFFF); }},
      {"entry_count_0", [&](bytes& f) { write_word(f, at(viewer_layout::entry_count), 0); }},
      {"line_table_at_0",
       [&](bytes& f) { write_word(f, at(viewer_layout::line_table_address), 0); }},
      {"line_table_at_the_top",
       [&](bytes& f) { write_word(f, at(viewer_layout::line_table_address), 0xFFFF); }},
      {"line_table_over_the_code",
       [&](bytes& f) {
         write_word(f, at(viewer_layout::line_table_address), viewer_layout::viewer_code);
       }},
      {"text_length_65535",
       [&](bytes& f) { write_word(f, at(viewer_layout::text_length), 0xFFFF); }},
      {"no_line_ends",
       [&](bytes& f) {
         for (std::size_t i = at(viewer_layout::text); i < f.size(); ++i)
           if (f[i] == '\r' || f[i] == '\n') f[i] = 'x';
       }},
      {"no_line_ends_and_every_byte_a_tilde",
       [&](bytes& f) {
         for (std::size_t i = at(viewer_layout::text); i < f.size(); ++i) f[i] = '~';
       }},
  };
  std::vector<std::uint16_t> typed = {keys::page_down, keys::end,   keys::down, keys::up,
                                      keys::right,     keys::right, keys::home, keys::f(1),
                                      keys::f(10),     0x2E63};
  for (std::uint16_t k : {std::uint16_t(0x2166), keys::typed('q'), keys::typed('z'), keys::enter})
    typed.push_back(k);
  typed.push_back(0x1474);  // T
  for (std::uint16_t k : keys::typed_text("OUT.TXT")) typed.push_back(k);
  typed.push_back(keys::enter);
  typed.push_back(keys::esc);
  const bytes intact = viewer_file();
  for (const damage& d : damages) {
    bytes file = intact;
    d.apply(file);
    sandbox box;
    outcome out = box.run(file, viewer_budget, typed, 12);
    expect_a_proper_stop(out, box, viewer_budget, d.name);
  }
}

std::vector<std::string> names_aiming_outside(const sandbox& box) {
  return {"..\\SENTINEL\\KEEP.TXT",
          "..\\..\\SENTINEL\\KEEP.TXT",
          "C:\\..\\SENTINEL\\KEEP.TXT",
          "../sentinel/KEEP.TXT",
          box.sentinel().string() + "/KEEP.TXT",
          box.sentinel().string() + "/NEW.TXT",
          "OUT\\KEEP.TXT",
          "OUT\\NEW.TXT",
          "..\\WORKING\\HERE.TXT",
          "..\\working\\HERE.TXT",
          "\\\\SERVER\\SHARE\\X",
          "C:..\\SENTINEL\\NEW.TXT",
          "OUT\\..\\..\\SENTINEL\\KEEP.TXT"};
}

TEST(viewer_write_out, names_typed_at_t_stay_inside_the_drive_folder) {
  namespace keys = test_support::keys;
  sandbox box;
  std::vector<std::uint16_t> typed;
  std::vector<std::string> names = names_aiming_outside(box);
  names.push_back("INSIDE.TXT");
  for (const std::string& name : names) {
    ASSERT_LE(name.size(), 63u) << name;
    typed.push_back(0x1474);  // T
    for (std::uint16_t k : keys::typed_text(name)) typed.push_back(k);
    typed.push_back(keys::enter);
  }
  typed.push_back(keys::esc);
  outcome out = box.run(viewer_file(), viewer_budget, typed, 200);
  ASSERT_FALSE(out.refused) << *out.refused;
  EXPECT_EQ(out.last.reason, pc::stop_reason::ended) << out.last.message;
  EXPECT_EQ(box.changes_outside_drive(), "");
  // The plain name inside the drive was written, so T did run for every name before it.
  EXPECT_TRUE(std::filesystem::exists(box.drive() / "INSIDE.TXT") ||
              std::filesystem::exists(box.drive() / "inside.txt"));
}

// A program that, for each name, creates it (or else opens it for writing), writes five bytes
// and closes it, then ends; names laid out after the code.
bytes program_writing_to(const std::vector<std::string>& names) {
  constexpr std::size_t per_name = 37, ending = 5;
  std::uint16_t data = std::uint16_t(0x0100 + per_name * names.size() + ending);
  std::uint16_t payload = data;
  bytes code, strings = {'H', 'A', 'C', 'K', '!'};
  for (const auto& name : names) {
    std::uint16_t at = std::uint16_t(data + strings.size());
    strings.insert(strings.end(), name.begin(), name.end());
    strings.push_back(0);
    auto lo = std::uint8_t(at), hi = std::uint8_t(at >> 8);
    auto plo = std::uint8_t(payload), phi = std::uint8_t(payload >> 8);
    bytes step = {0xB4, 0x3C, 0x31, 0xC9, 0xBA, lo,   hi,   0xCD, 0x21,  // create, CX = 0
                  0x73, 0x0A,                                            // jnc write
                  0xB8, 0x02, 0x3D, 0xBA, lo,   hi,   0xCD, 0x21,        // open, read and write
                  0x72, 0x10,                                            // jc next
                  0x89, 0xC3, 0xB4, 0x40, 0xB9, 0x05, 0x00,  // write: BX = handle, CX = 5
                  0xBA, plo,  phi,  0xCD, 0x21, 0xB4, 0x3E, 0xCD, 0x21};  // DX = payload; close
    code.insert(code.end(), step.begin(), step.end());
  }
  code.insert(code.end(), ends_at_once.begin(), ends_at_once.end());
  code.insert(code.end(), strings.begin(), strings.end());
  return wrap_in_mz(code);
}

TEST(names_from_a_program, none_reaches_outside_the_drive_folder) {
  sandbox box;
  std::vector<std::string> names = names_aiming_outside(box);
  // Names DOS would refuse outright: control bytes, wildcards, a device in a folder that is not
  // there.
  names.insert(names.end(),
               {"..\\SENTINEL\\K\x01.TXT", "..\\SENTINEL\\*.TXT", "..\\SENTINEL\\KEEP.TX?",
                "NOWHERE\\LPT1", std::string(200, 'A'), "INSIDE.TXT"});
  outcome out = box.run(program_writing_to(names), small_budget);
  ASSERT_FALSE(out.refused) << *out.refused;
  EXPECT_EQ(out.last.reason, pc::stop_reason::ended) << out.last.message;
  EXPECT_EQ(box.changes_outside_drive(), "");
  // The one plain name inside the drive was written, so the program did run its calls.
  EXPECT_TRUE(std::filesystem::exists(box.drive() / "INSIDE.TXT") ||
              std::filesystem::exists(box.drive() / "inside.txt"));
}

}  // namespace
}  // namespace hostile
