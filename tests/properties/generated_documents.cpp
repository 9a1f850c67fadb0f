// Generating rule-abiding documents. A body is a run of self-contained pieces (a plain byte, a
// colour code, an escaped tilde, a label marker, a tilde before a byte that begins no markup, a
// tilde and one hex digit), so pieces next to each other never form markup by accident.
#include "tests/properties/generated_documents.h"

#include <viewer/viewer_layout.h>

#include <algorithm>

#include "document/segment_limits.h"

namespace properties {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEFabcdef";
const std::string words[] = {"the",   "viewer", "Menu",    "PAGE",  "order", "FORM",
                             "press", "F1",     "licence", "Guide", "~~",    "x"};

int pick(std::mt19937_64& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

bool is_hex(std::uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f');
}

// Any byte but CR, LF and the tilde; weighted towards letters so that searches find something.
char plain_byte(std::mt19937_64& random) {
  int roll = pick(random, 0, 9);
  if (roll < 6) return char(pick(random, 0, 1) ? pick(random, 'a', 'z') : pick(random, 'A', 'Z'));
  if (roll < 7) return ' ';
  for (;;) {
    std::uint8_t b = std::uint8_t(pick(random, 0, 255));
    if (b != 0x0D && b != 0x0A && b != '~') return char(b);
  }
}

std::string piece(std::mt19937_64& random, int markup_percent) {
  if (pick(random, 0, 99) >= markup_percent) {
    if (pick(random, 0, 3) == 0) return words[pick(random, 0, std::size(words) - 1)];
    return std::string(1, plain_byte(random));
  }
  switch (pick(random, 0, 5)) {
    case 0:  // colour code, either case
      return std::string("~") + hex_digits[pick(random, 0, 21)] + hex_digits[pick(random, 0, 21)];
    case 1:
      return "~~";
    case 2: {  // label marker: mostly the characters F1 to F10 reach, sometimes any other byte
      char label = char(pick(random, '0', '9'));
      if (pick(random, 0, 4) == 0) {
        do label = char(pick(random, 0, 255));
        while (label == '~' || label == '\r' || label == '\n');
      }
      return std::string("~#") + label;
    }
    case 3: {  // a tilde shown as itself: the byte after it begins no markup
      char after;
      do after = plain_byte(random);
      while (after == '#' || is_hex(std::uint8_t(after)));
      return std::string("~") + after;
    }
    case 4: {  // a tilde and one hex digit: the tilde is dropped
      char after;
      do after = plain_byte(random);
      while (is_hex(std::uint8_t(after)));
      return std::string("~") + hex_digits[pick(random, 0, 21)] + after;
    }
    default:
      return "~#" + std::string(1, char(pick(random, '0', '9'))) + "~0F";
  }
}

std::string body(std::mt19937_64& random, int length, int markup_percent) {
  std::string out;
  while (int(out.size()) < length) out += piece(random, markup_percent);
  // A tilde at the very end of a body shows as itself.
  if (pick(random, 0, 9) == 0) out += '~';
  return out;
}

std::string random_title(std::mt19937_64& random) {
  std::string title;
  int length = pick(random, 0, 80);
  for (int i = 0; i < length; ++i) {
    char c;
    do c = char(pick(random, 0, 255));
    while (c == '\r' || c == '\n');
    title += c;
  }
  return title;
}

std::size_t image_end_of(const std::vector<std::string>& bodies) {
  std::size_t text = 0;
  for (const auto& b : bodies) text += b.size() + 2;
  return document::image_end(text, bodies.size() + 1);
}

// Fills the segment up to the stack reserve with lines made by `next`, the last one cut or padded
// so that the image ends exactly at stack_limit.
template <typename next_body>
std::vector<std::string> fill_segment(std::mt19937_64& random, next_body next) {
  std::vector<std::string> bodies;
  std::size_t end = image_end_of(bodies);
  for (;;) {
    std::string b = next(random);
    std::size_t cost = b.size() + 4;  // CR LF and a line-table entry
    if (end + cost > document::stack_limit) break;
    bodies.push_back(std::move(b));
    end += cost;
  }
  std::size_t room = document::stack_limit - end;
  if (room >= 4) {
    bodies.push_back(std::string(room - 4, 'z'));
  } else {
    bodies.back() += std::string(room, 'y');
  }
  return bodies;
}

}  // namespace

const char* kind_name(document_kind kind) {
  switch (kind) {
    case document_kind::dense_markup:
      return "dense_markup";
    case document_kind::long_lines:
      return "long_lines";
    case document_kind::short_lines:
      return "short_lines";
    case document_kind::empty_lines:
      return "empty_lines";
    case document_kind::around_one_page:
      return "around_one_page";
    case document_kind::largest:
      return "largest";
    case document_kind::one_line:
      return "one_line";
    case document_kind::no_line:
      return "no_line";
    case document_kind::mixed:
      return "mixed";
    case document_kind::marker_past_32k:
      return "marker_past_32k";
  }
  return "?";
}

generated_document generate_document(document_kind kind, std::mt19937_64& random) {
  generated_document doc;
  doc.title = random_title(random);
  std::vector<std::string>& bodies = doc.bodies;
  switch (kind) {
    case document_kind::dense_markup:
      for (int i = pick(random, 30, 90); i > 0; --i)
        bodies.push_back(body(random, pick(random, 0, 120), 80));
      break;
    case document_kind::long_lines:
      for (int i = pick(random, 10, 40); i > 0; --i)
        bodies.push_back(
            body(random, pick(random, 0, 1) ? pick(random, 81, 200) : pick(random, 900, 1300), 10));
      break;
    case document_kind::short_lines:
      for (int i = pick(random, 1500, 4000); i > 0; --i)
        bodies.push_back(body(random, pick(random, 0, 3), 20));
      break;
    case document_kind::empty_lines:
      // Room for more than 9999 lines, so that the Row field runs out of digits.
      bodies = fill_segment(random, [](std::mt19937_64& r) {
        return pick(r, 0, 30) == 0 ? body(r, pick(r, 1, 8), 30) : std::string();
      });
      break;
    case document_kind::around_one_page:
      for (int i = pick(random, 0, 30); i > 0; --i)
        bodies.push_back(body(random, pick(random, 0, 90), 25));
      break;
    case document_kind::largest:
      bodies =
          fill_segment(random, [](std::mt19937_64& r) { return body(r, pick(r, 0, 100), 15); });
      break;
    case document_kind::one_line:
      bodies.push_back(
          body(random, pick(random, 0, 1) ? pick(random, 0, 79) : pick(random, 80, 3000), 20));
      break;
    case document_kind::no_line:
      break;
    case document_kind::mixed:
      for (int i = pick(random, 50, 400); i > 0; --i) {
        int roll = pick(random, 0, 9);
        int length = roll < 3 ? 0 : roll < 8 ? pick(random, 1, 80) : pick(random, 81, 600);
        bodies.push_back(body(random, length, pick(random, 0, 60)));
      }
      break;
    case document_kind::marker_past_32k: {
      // Plain text up to the marker, so that F7 reaches this one marker alone.
      std::string line = body(random, 40000, 0);
      line += "~#7";
      line += body(random, 100, 5);
      bodies.push_back(body(random, 30, 10));
      bodies.push_back(line);
      bodies.push_back(body(random, 30, 10));
      break;
    }
  }
  for (const auto& b : bodies) doc.text += b + "\r\n";
  return doc;
}

}  // namespace properties
