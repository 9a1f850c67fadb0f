// UTF-8, once: the encoder, and the decoder that names the kind of every fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace cp437 {

// Appends c as one UTF-8 sequence (1 to 4 bytes). c must be at most U+10FFFF.
void append_utf8(std::string& out, char32_t c);

enum class utf8_fault {
  none,
  stray_byte,       // a continuation byte or 0xF8..0xFF where a character should begin
  cut_short,        // the sequence ends before its continuation bytes do
  overlong,         // the character is written in more bytes than it needs
  not_a_character,  // a surrogate or a value past U+10FFFF
};

struct utf8_step {
  char32_t character = 0;  // also set for overlong and not_a_character, so a message can name it
  std::size_t length = 1;  // bytes used, at least 1; a fault covers the bytes that belong to it
  utf8_fault fault = utf8_fault::none;
};

// One UTF-8 sequence from source[at]; at must be inside source. A fault's length covers the lead
// byte and the continuation bytes that belong to it, so one fault is reported once.
utf8_step next_utf8(std::span<const std::uint8_t> source, std::size_t at);

}  // namespace cp437
