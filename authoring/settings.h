// What a Markdown document may set in its front matter: the title row, the shape of the text and
// the attribute of every element.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace authoring {

// PC attributes (background digit first), chosen to read well on a black screen. Only
// foregrounds: a background would show on the blanks after a styled word, which take no code.
// Every element the reader should tell apart has a colour of its own: bold is white, never a
// heading's colour; italic is cyan, never code's green; the heading levels step down from bright
// to dark.
struct styles {
  std::uint8_t text = 0x07;
  std::uint8_t part = 0x0E;        // level-1 headings
  std::uint8_t heading = 0x0B;     // level-2 headings
  std::uint8_t subheading = 0x0D;  // level 3
  std::uint8_t heading_4 = 0x0C;
  std::uint8_t heading_5 = 0x06;
  std::uint8_t heading_6 = 0x05;
  std::optional<std::uint8_t> underline;  // unset: the heading's own attribute
  std::uint8_t emphasis = 0x03;
  std::uint8_t strong = 0x0F;
  std::uint8_t code = 0x0A;
  std::uint8_t code_block = 0x02;
  std::uint8_t kbd = 0x0E;  // keys named with <kbd>
  std::uint8_t link = 0x09;
  std::uint8_t note = 0x09;    // a note's number, at its reference and before the note
  std::uint8_t image = 0x08;   // an image's stand-in, "[image: alt]"
  std::uint8_t strike = 0x04;  // ~~struck~~ text, red as in a list of changes
  std::uint8_t quote = 0x07;
  std::uint8_t table = 0x07;
  std::uint8_t table_header = 0x0F;
  std::uint8_t rule = 0x08;
  std::uint8_t menu_key = 0x0A;
  std::uint8_t menu_entry = 0x07;
  std::uint8_t footer = 0x08;

  // A heading's attribute by its level, 1 to 6 (deeper levels take level 6's).
  std::uint8_t for_heading(int level) const;
};

// The style of a name as front matter writes it ("menu_key"); nullptr for an unknown name.
std::uint8_t* style_named(styles& s, std::string_view name);
// Every style name, for messages.
std::string style_names();

// Where a link's address goes: a numbered note at the end of the link's page, after the link's
// text in angle brackets, or nowhere.
enum class link_addresses { notes, in_line, none };

struct settings {
  std::optional<std::string> title;
  int width = 74;  // columns of wrapped text, after the margin
  int margin = 2;
  bool justify = false;               // ragged right: F finds any phrase as it is written
  std::optional<std::string> footer;  // the last line of every page but the last
  std::optional<std::uint8_t> leading;
  bool transliterate = true;  // false: a character code page 437 lacks is an error
  char32_t part_rule = U'═';
  char32_t heading_rule = U'─';
  char32_t bullet = U'•';
  bool last_page_at_bottom = false;  // pad the last page above its first line, not below its last
  link_addresses links = link_addresses::notes;
  styles colours;
};

}  // namespace authoring
