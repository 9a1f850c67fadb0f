// UTF-8 decoding with a place for every fault, and the way back from code page 437.
#include "document/encoding.h"

#include <cstdio>

#include "cp437/cp437.h"
#include "cp437/utf8.h"

namespace document {
namespace {

std::string character_name(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
  std::string name = buffer;
  if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c < 0xE000) &&
      c <= 0x10FFFF) {
    name += " \"";
    cp437::append_utf8(name, c);
    name += '"';
  }
  return name;
}

std::string byte_name(std::uint8_t b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", unsigned(b));
  return buffer;
}

std::string fault_message(const cp437::utf8_step& step, std::uint8_t lead) {
  switch (step.fault) {
    case cp437::utf8_fault::stray_byte:
      return "invalid UTF-8: byte " + byte_name(lead) + " does not begin a character";
    case cp437::utf8_fault::cut_short:
      return "invalid UTF-8: the character begun by byte " + byte_name(lead) + " is cut short";
    case cp437::utf8_fault::overlong:
      return "invalid UTF-8: " + character_name(step.character) + " is written in too many bytes";
    case cp437::utf8_fault::not_a_character:
      return "invalid UTF-8: " + character_name(step.character) + " is no character";
    case cp437::utf8_fault::none:
      break;
  }
  return {};
}

decoded_text decode(std::span<const std::uint8_t> source, text_encoding encoding,
                    bool convert_line_ends) {
  decoded_text out;
  if (encoding == text_encoding::cp437) {
    out.bytes.assign(source.begin(), source.end());
    return out;
  }
  std::size_t i = 0;
  if (source.size() >= 3 && source[0] == 0xEF && source[1] == 0xBB && source[2] == 0xBF) {
    i = 3;
    out.skipped_bom = true;
  }
  out.bytes.reserve(source.size() + source.size() / 16);
  int line = 1;
  int column = 1;
  char32_t previous = 0;
  while (i < source.size()) {
    cp437::utf8_step step = cp437::next_utf8(source, i);
    if (step.fault != cp437::utf8_fault::none) {
      previous = 0;
      out.errors.push_back({severity::error, line, column, fault_message(step, source[i])});
      out.bytes.push_back('?');  // keeps the columns after it in place for the document checks
      i += step.length;
      ++column;
      continue;
    }
    i += step.length;
    char32_t c = step.character;
    bool after_cr = previous == U'\r';
    previous = c;
    if (c == U'\n') {
      // Only a CR character counts, not the glyph U+266A that also maps to byte 0x0D.
      if (convert_line_ends && !after_cr) out.bytes.push_back(0x0D);
      out.bytes.push_back(0x0A);
      ++line;
      column = 1;
      continue;
    }
    auto byte = cp437::from_unicode(c);
    if (convert_line_ends && byte && (*byte == 0x0D || *byte == 0x0A) && c != U'\r') {
      // The glyphs whose bytes are CR and LF would end the line inside the viewer, so the line
      // numbers of everything after them would shift; they cannot stand in a line.
      out.errors.push_back({severity::error, line, column,
                            "the character " + character_name(c) + " is code page 437 byte " +
                                byte_name(*byte) + (*byte == 0x0D ? " (CR)" : " (LF)") +
                                ", which cannot stand inside a line; replace it"});
      out.bytes.push_back('?');
    } else if (!byte) {
      out.errors.push_back(
          {severity::error, line, column,
           "the character " + character_name(c) + " has no code page 437 byte; replace it"});
      out.bytes.push_back('?');
    } else {
      out.bytes.push_back(*byte);
    }
    ++column;
  }
  // Editors and printf often leave the last line without its line end; the document gets one.
  if (convert_line_ends && !out.bytes.empty() && out.bytes.back() != 0x0A) {
    out.bytes.insert(out.bytes.end(), {0x0D, 0x0A});
  }
  return out;
}

}  // namespace

bool parse_encoding(std::string_view name, text_encoding& encoding) {
  if (name == "utf-8") {
    encoding = text_encoding::utf8;
  } else if (name == "cp437") {
    encoding = text_encoding::cp437;
  } else {
    return false;
  }
  return true;
}

decoded_text decode_document(std::span<const std::uint8_t> source, text_encoding encoding) {
  return decode(source, encoding, true);
}

decoded_text decode_title(std::span<const std::uint8_t> source, text_encoding encoding) {
  return decode(source, encoding, false);
}

std::string cp437_to_utf8(std::span<const std::uint8_t> bytes, bool lf_line_ends) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::uint8_t b = bytes[i];
    if (lf_line_ends && b == 0x0D && i + 1 < bytes.size() && bytes[i + 1] == 0x0A) {
      out += '\n';
      ++i;
    } else if (b == 0x09 || b == 0x0C) {
      out += char(b);
    } else {
      cp437::append_utf8(out, cp437::to_unicode(b));
    }
  }
  return out;
}

}  // namespace document
