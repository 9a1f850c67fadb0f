// What a Markdown document may set in its front matter: the title row, the shape of the text and
// the attribute of every element.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace authoring {

// PC attributes (background digit first), chosen to read well on a black screen.
struct styles {
  std::uint8_t text = 0x07;
  std::uint8_t part = 0x0E;               // level-1 headings
  std::uint8_t heading = 0x0B;            // level-2 headings
  std::uint8_t subheading = 0x0F;         // level 3 and below
  std::optional<std::uint8_t> underline;  // unset: the heading's own attribute
  std::uint8_t emphasis = 0x0A;
  std::uint8_t strong = 0x0F;
  std::uint8_t code = 0x0A;
  std::uint8_t code_block = 0x03;
  std::uint8_t link = 0x0B;
  std::uint8_t quote = 0x07;
  std::uint8_t table = 0x07;
  std::uint8_t table_header = 0x0F;
  std::uint8_t rule = 0x08;
  std::uint8_t menu_key = 0x0A;
  std::uint8_t menu_entry = 0x07;
  std::uint8_t footer = 0x08;
};

// The style of a name as front matter writes it ("menu_key"); nullptr for an unknown name.
std::uint8_t* style_named(styles& s, std::string_view name);
// Every style name, for messages.
std::string style_names();

struct settings {
  std::optional<std::string> title;
  int width = 74;  // columns of wrapped text, after the margin
  int margin = 2;
  bool justify = false;               // ragged right: F finds any phrase as it is written
  std::optional<std::string> footer;  // the last line of every page but the last
  std::optional<std::uint8_t> leading;
  bool transliterate = false;
  char32_t part_rule = U'═';
  char32_t heading_rule = U'─';
  char32_t bullet = U'•';
  bool last_page_at_bottom = false;  // pad the last page above its first line, not below its last
  styles colours;
};

}  // namespace authoring
