// PNG pictures, decoded again: every pixel of chosen cells against the font's glyph in the VGA's
// colours, the cursor, the scale, blinking switched off; and the glyph table against shapes the
// code page fixes.
#include "screens/png_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "platform/pc/text_attribute.h"
#include "screens/font_glyphs.h"

namespace {

struct decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
    return std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
  }
};

decoded decode(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
  image.format = PNG_FORMAT_RGB;
  decoded d;
  d.width = int(image.width);
  d.height = int(image.height);
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) << image.message;
  return d;
}

struct cell_case {
  const char* name;
  int row, column;
  std::uint8_t character, attribute;
  std::uint32_t foreground, background;  // as the VGA shows them, blinking drawn steady
};

const cell_case cells[] = {
    {"plain", 0, 0, 'A', 0x07, 0xAAAAAA, 0x000000},
    {"bright_on_blue", 3, 10, 'g', 0x1E, 0xFFFF55, 0x0000AA},
    {"brown_on_cyan", 5, 20, '#', 0x36, 0xAA5500, 0x00AAAA},
    {"blinking", 12, 40, 'B', 0x8F, 0xFFFFFF, 0x000000},
    {"box_drawing", 20, 79, 0xC5, 0x70, 0x000000, 0xAAAAAA},
    {"byte_00", 24, 0, 0x00, 0x4F, 0xFFFFFF, 0xAA0000},
    {"byte_ff", 24, 79, 0xFF, 0x2A, 0x55FF55, 0x00AA00},
};

screens::text_screen painted_cells() {
  screens::text_screen s;
  s.attributes.fill(0x07);
  s.characters.fill(' ');
  for (const auto& c : cells) {
    s.characters[c.row * 80 + c.column] = c.character;
    s.attributes[c.row * 80 + c.column] = c.attribute;
  }
  s.cursor_row = 12;
  s.cursor_column = 40;
  return s;
}

// Every pixel of the cell: the glyph's set bits in the foreground, the rest in the background.
void expect_cell(const decoded& d, const cell_case& c, std::uint32_t background, int scale,
                 bool with_cursor) {
  for (int line = 0; line < 16; ++line) {
    std::uint8_t bits = screens::font_glyph_rows[c.character][line];
    if (with_cursor && (line == 13 || line == 14)) bits = 0xFF;
    for (int x = 0; x < 8; ++x) {
      std::uint32_t want = bits & (0x80 >> x) ? c.foreground : background;
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx) {
          int px = (c.column * 8 + x) * scale + sx, py = (c.row * 16 + line) * scale + sy;
          ASSERT_EQ(d.at(px, py), want) << c.name << " line " << line << " x " << x;
        }
    }
  }
}

TEST(png_picture, cells_are_the_font_glyphs_in_the_vga_colours) {
  decoded d = decode(screens::png_picture(painted_cells(), {}));
  ASSERT_EQ(d.width, 640);
  ASSERT_EQ(d.height, 400);
  for (const auto& c : cells) expect_cell(d, c, c.background, 1, false);
}

TEST(png_picture, twice_the_scale_doubles_every_pixel) {
  decoded d = decode(screens::png_picture(painted_cells(), {.scale = 2}));
  ASSERT_EQ(d.width, 1280);
  ASSERT_EQ(d.height, 800);
  for (const auto& c : cells) expect_cell(d, c, c.background, 2, false);
}

TEST(png_picture, blinking_off_brightens_the_background) {
  decoded d = decode(screens::png_picture(painted_cells(), {.no_blink = true}));
  for (const auto& c : cells) {
    std::uint32_t background = pc::text_palette[pc::colours_of(c.attribute, true).background];
    expect_cell(d, c, background, 1, false);
  }
  EXPECT_EQ(d.at(40 * 8, 12 * 16), 0x555555u) << "blinking on black becomes dark grey";
}

TEST(png_picture, the_cursor_is_an_underline_in_the_foreground) {
  decoded d = decode(screens::png_picture(painted_cells(), {.cursor = true}));
  for (const auto& c : cells) expect_cell(d, c, c.background, 1, c.row == 12 && c.column == 40);
}

TEST(png_picture, a_scale_below_one_is_refused) {
  EXPECT_THROW(screens::png_picture(painted_cells(), {.scale = 0}), std::invalid_argument);
}

// Shapes that do not depend on the font's design, so a glyph taken from the wrong character shows.
TEST(font_glyphs, hold_the_shapes_of_code_page_437) {
  auto rows = [](std::uint8_t byte) {
    return std::vector<std::uint8_t>(screens::font_glyph_rows[byte],
                                     screens::font_glyph_rows[byte] + 16);
  };
  std::vector<std::uint8_t> empty(16, 0x00), full(16, 0xFF);
  EXPECT_EQ(rows(0x00), empty);
  EXPECT_EQ(rows(0x20), empty);
  EXPECT_EQ(rows(0xFF), empty);
  EXPECT_EQ(rows(0xDB), full) << "full block";
  std::vector<std::uint8_t> lower(16, 0x00), left(16, 0xF0), right(16, 0x0F);
  for (int i = 8; i < 16; ++i) lower[i] = 0xFF;
  EXPECT_EQ(rows(0xDC), lower) << "lower half block";
  EXPECT_EQ(rows(0xDD), left) << "left half block";
  EXPECT_EQ(rows(0xDE), right) << "right half block";
  for (std::uint8_t vertical : {std::uint8_t(0xB3), std::uint8_t(0xBA)}) {
    auto r = rows(vertical);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r[i], r[0]) << std::hex << int(vertical) << " row " << i;
    EXPECT_NE(r[0], 0);
  }
  for (std::uint8_t horizontal : {std::uint8_t(0xC4), std::uint8_t(0xCD)}) {
    int full_rows = 0, other = 0;
    for (std::uint8_t r : rows(horizontal)) (r == 0xFF ? full_rows : other) += r != 0;
    EXPECT_GE(full_rows, 1) << std::hex << int(horizontal);
    EXPECT_EQ(other, 0) << std::hex << int(horizontal);
  }
  // The pointer 10h grows from the left edge and points right, 11h the other way round.
  int pointer_rows = 0;
  for (int i = 0; i < 16; ++i) {
    std::uint8_t r = screens::font_glyph_rows[0x10][i], l = screens::font_glyph_rows[0x11][i];
    if (r == 0 && l == 0) continue;
    ++pointer_rows;
    EXPECT_TRUE(r & 0x80) << "row " << i;
    EXPECT_FALSE(r & 0x01) << "row " << i;
    EXPECT_FALSE(l & 0x80) << "row " << i;
    EXPECT_TRUE(l & 0x06) << "row " << i;
  }
  EXPECT_GE(pointer_rows, 5);
  EXPECT_NE(rows('A'), rows('a'));
  for (int byte = 1; byte < 255; ++byte)
    if (byte != 0x20) EXPECT_NE(rows(std::uint8_t(byte)), empty) << std::hex << byte;
}

}  // namespace
