// PNG pictures through libpng, as an 8-bit palette image holding the 16 text colours.
#include "screens/png_picture.h"

#include <png.h>

#include <stdexcept>
#include <vector>

#include "platform/pc/text_attribute.h"
#include "screens/font_glyphs.h"

namespace screens {
namespace {

constexpr int cursor_first_line = 13, cursor_last_line = 14;

void append_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), size);
}

void flush_nothing(png_structp) {}

// One row of font pixels across the screen, as palette indexes.
void paint_pixel_row(const text_screen& screen, const picture_options& options, int y,
                     std::vector<png_byte>& row) {
  int cell_row = y / glyph_height, line = y % glyph_height;
  for (int column = 0; column < columns; ++column) {
    pc::cell_colours c = pc::colours_of(screen.attribute(cell_row, column), options.no_blink);
    std::uint8_t bits = font_glyph_rows[screen.character(cell_row, column)][line];
    if (options.cursor && cell_row == screen.cursor_row && column == screen.cursor_column &&
        line >= cursor_first_line && line <= cursor_last_line)
      bits = 0xFF;
    for (int x = 0; x < glyph_width; ++x) {
      png_byte colour = png_byte(bits & (0x80 >> x) ? c.foreground : c.background);
      for (int s = 0; s < options.scale; ++s)
        row[(column * glyph_width + x) * options.scale + s] = colour;
    }
  }
}

}  // namespace

std::string png_picture(const text_screen& screen, const picture_options& options) {
  if (options.scale < 1) throw std::invalid_argument("the scale must be at least 1");
  int width = picture_width * options.scale, height = picture_height * options.scale;
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("libpng cannot start");
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(width);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng cannot write the picture");
  }
  png_set_write_fn(png, &out, append_bytes, flush_nothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = {png_byte(pc::text_palette[i] >> 16), png_byte(pc::text_palette[i] >> 8 & 0xFF),
                  png_byte(pc::text_palette[i] & 0xFF)};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < picture_height; ++y) {
    paint_pixel_row(screen, options, y, row);
    for (int s = 0; s < options.scale; ++s) png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace screens
