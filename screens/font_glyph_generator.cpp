// Build-time tool: reads the 8 x 16 glyphs of the 256 code page 437 characters from installed
// console fonts (PSF1 or PSF2, gzipped or not, with a Unicode table) and writes them as a C++
// table. A character missing from the first font is taken from the next; the tool fails, naming
// the bytes, when a character is in none of them.
//
//   font_glyph_generator OUTPUT.cpp FONT [FONT ...]
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cp437/cp437.h"

namespace {

constexpr int glyph_height = 16;

// The console fonts give the PC's pointer glyphs (10h, 11h) as the triangles; these are the same
// shapes, so a font without the pointer character is asked for its triangle.
constexpr std::pair<char32_t, char32_t> look_alikes[] = {
    {0x25BA, 0x25B6},  // black right-pointing pointer: black right-pointing triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer: black left-pointing triangle
};

struct font {
  std::string path;
  std::vector<std::array<std::uint8_t, glyph_height>> glyphs;
  std::map<char32_t, std::size_t> by_character;
};

struct font_error {
  std::string message;
};

std::vector<std::uint8_t> read_gzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");  // reads plain files as they are, too
  if (!file) throw font_error{"cannot open the font"};
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  int got;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  bool failed = got < 0;
  gzclose(file);
  if (failed) throw font_error{"cannot decompress the font"};
  return bytes;
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// One UTF-8 character of a PSF2 table; advances at.
char32_t next_utf8(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t end) {
  std::uint8_t lead = b[at++];
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra && at < end; ++i) c = c << 6 | (b[at++] & 0x3F);
  return c;
}

font read_font(const std::string& path) {
  font f{path, {}, {}};
  std::vector<std::uint8_t> b = read_gzip(path);
  auto add_glyph = [&](std::size_t at) {
    std::array<std::uint8_t, glyph_height> rows{};
    for (int r = 0; r < glyph_height; ++r) rows[r] = b[at + r];
    f.glyphs.push_back(rows);
  };
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    std::uint8_t mode = b[2];
    std::size_t count = mode & 1 ? 512 : 256, height = b[3];
    if (height != glyph_height) throw font_error{"its glyphs are not 16 rows high"};
    if (!(mode & 2)) throw font_error{"it has no Unicode table"};
    std::size_t at = 4;
    if (b.size() < at + count * height) throw font_error{"the font is cut short"};
    for (std::size_t g = 0; g < count; ++g) add_glyph(at + g * height);
    at += count * height;
    for (std::size_t g = 0; g < count && at + 1 < b.size(); ++g) {
      for (; at + 1 < b.size(); at += 2) {
        char32_t c = b[at] | b[at + 1] << 8;
        if (c == 0xFFFF) break;
        if (c == 0xFFFE) continue;  // a sequence follows: not a single character
        f.by_character.emplace(c, g);
      }
      at += 2;
    }
    return f;
  }
  if (b.size() >= 32 && u32(b, 0) == 0x864AB572) {
    std::uint32_t header = u32(b, 8), flags = u32(b, 12), count = u32(b, 16), size = u32(b, 20),
                  height = u32(b, 24), width = u32(b, 28);
    if (height != glyph_height || width != 8 || size != glyph_height)
      throw font_error{"its glyphs are not 8 x 16"};
    if (!(flags & 1)) throw font_error{"it has no Unicode table"};
    if (b.size() < header + std::size_t(count) * size) throw font_error{"the font is cut short"};
    for (std::size_t g = 0; g < count; ++g) add_glyph(header + g * size);
    std::size_t at = header + std::size_t(count) * size;
    for (std::size_t g = 0; g < count && at < b.size(); ++g) {
      bool in_sequence = false;
      while (at < b.size() && b[at] != 0xFF) {
        if (b[at] == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        char32_t c = next_utf8(b, at, b.size());
        if (!in_sequence) f.by_character.emplace(c, g);
      }
      ++at;
    }
    return f;
  }
  throw font_error{"not a PSF console font"};
}

std::optional<std::size_t> find(const font& f, char32_t c) {
  auto it = f.by_character.find(c);
  if (it == f.by_character.end()) return std::nullopt;
  return it->second;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: font_glyph_generator OUTPUT.cpp FONT [FONT ...]\n";
    return 2;
  }
  std::vector<font> fonts;
  for (int i = 2; i < argc; ++i) {
    try {
      fonts.push_back(read_font(argv[i]));
    } catch (const font_error& e) {
      std::cerr << argv[i] << ": " << e.message
                << "; give an 8 x 16 PSF console font with a Unicode table (console-setup-linux)\n";
      return 1;
    }
  }

  std::array<std::array<std::uint8_t, glyph_height>, 256> table{};
  std::array<std::string, 256> source;
  std::string missing;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t c = cp437::glyph(std::uint8_t(byte));
    std::vector<char32_t> wanted{c};
    for (auto [character, alike] : look_alikes)
      if (character == c) wanted.push_back(alike);
    bool found = false;
    for (char32_t w : wanted) {
      for (const font& f : fonts) {
        if (auto g = find(f, w)) {
          table[byte] = f.glyphs[*g];
          source[byte] = f.path;
          found = true;
          break;
        }
      }
      if (found) break;
    }
    if (!found) {
      char name[32];
      std::snprintf(name, sizeof name, " %02Xh (U+%04X)", byte, unsigned(c));
      missing += name;
    }
  }
  if (!missing.empty()) {
    std::cerr << "font_glyph_generator: no font holds the glyphs of" << missing
              << "; add a console font that has them\n";
    return 1;
  }

  std::string tmp = std::string(argv[1]) + ".new";
  std::ofstream out(tmp);
  out << "// Generated by font_glyph_generator from the installed console fonts. Do not edit.\n";
  out << "#include \"screens/font_glyphs.h\"\n\nnamespace screens {\n\n";
  out << "const std::uint8_t font_glyph_rows[256][16] = {\n";
  for (int byte = 0; byte < 256; ++byte) {
    out << "    {";
    for (int r = 0; r < glyph_height; ++r) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", table[byte][r]);
      out << hex << (r + 1 < glyph_height ? ", " : "");
    }
    char comment[16];
    std::snprintf(comment, sizeof comment, "%02Xh", byte);
    out << "},  // " << comment << " " << source[byte] << "\n";
  }
  out << "};\n\n}  // namespace screens\n";
  out.close();
  if (!out || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::cerr << argv[1] << ": cannot write the glyph table\n";
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
