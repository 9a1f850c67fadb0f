// Making and naming random key steps.
#include "tests/properties/key_steps.h"

#include <cstdio>

#include "tests/support/pc_keys.h"

namespace properties {
namespace {

namespace keys = test_support::keys;

constexpr std::size_t entry_capacity =
    63;  // the line input keeps 63 characters and rings for the rest

int pick(std::mt19937_64& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

struct named_key {
  std::uint16_t key;
  const char* name;
};

// The navigation keys with the character codes they come with: 0 for the grey keys, 0xE0 for the
// extended cursor block, the digit for the keypad with Num Lock on.
const named_key navigation[] = {
    {0x4B00, "Left"},  {0x4BE0, "Left"},     {0x4B34, "Left(4)"}, {0x4D00, "Right"},
    {0x4DE0, "Right"}, {0x4D36, "Right(6)"}, {0x4700, "Home"},    {0x4737, "Home(7)"},
    {0x4F00, "End"},   {0x4F31, "End(1)"},   {0x4900, "PgUp"},    {0x4939, "PgUp(9)"},
    {0x5100, "PgDn"},  {0x5133, "PgDn(3)"},  {0x5000, "Down"},    {0x5032, "Down(2)"},
    {0x4800, "Up"},    {0x4838, "Up(8)"},
};

// Keys outside the table: letters, Enter, Tab, Shift+F1, Ctrl+Left, F11, Ins, Del, Alt+X and a
// word with scan code 0.
const std::uint16_t outside[] = {0x1E61, 0x1C0D, 0x0F09, 0x5400, 0x7300, 0x8500, 0x5200,
                                 0x5300, 0x2D00, 0x0000, 0x3920, 0x1071, 0x0231, 0x5E00};

std::string typeable(std::mt19937_64& random, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += char(pick(random, 0x20, 0x7E));
  return s;
}

// The key words that type an entry: ASCII through the US layout, other bytes as Alt+keypad
// entry gives them (scan code 0).
std::vector<std::uint16_t> typing(const std::string& text) {
  std::vector<std::uint16_t> words;
  for (char c : text) {
    std::uint8_t b = std::uint8_t(c);
    words.push_back(b >= 0x20 && b < 0x7F ? keys::typed(c) : std::uint16_t(b));
  }
  return words;
}

std::string search_entry(std::mt19937_64& random, const generated_document& doc) {
  int roll = pick(random, 0, 9);
  if (roll == 0) return "";
  if (roll == 1) return typeable(random, 1);
  if (roll == 2) return typeable(random, pick(random, 60, 70));
  if (roll == 3 || doc.bodies.empty()) return typeable(random, pick(random, 2, 5));
  // A piece of a line, its letters in either case, so the search has something to find.
  const std::string& body = doc.bodies[std::size_t(pick(random, 0, int(doc.bodies.size()) - 1))];
  if (body.size() < 2) return typeable(random, 2);
  int length = pick(random, 2, std::min(12, int(body.size())));
  int from = pick(random, 0, int(body.size()) - length);
  std::string piece = body.substr(std::size_t(from), std::size_t(length));
  for (char& c : piece) {
    std::uint8_t b = std::uint8_t(c);
    // No control bytes: the line input echoes them as ^X and treats some (Ctrl-C) as commands.
    if (b < 0x20 || b == 0x7F || b == 0xE0)
      c = 'Q';
    else if (pick(random, 0, 1) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      c ^= 0x20;
  }
  return piece;
}

std::string file_name(std::mt19937_64& random) {
  // Files, printers (PRN is LPT1, and a device name ignores its extension), the console, the null
  // device, a folder that is not there, and entries too short to be used.
  static const char* names[] = {
      "",        "X",   "OUT.TXT",  "out2.lst", "LPT1", "NOFOLDER\\OUT.TXT",
      "DOC.TXT", "PRN", "LPT1.TXT", "CON",      "NUL"};
  int i = pick(random, 0, std::size(names));
  if (i == int(std::size(names))) return "L" + std::string(62, 'N');  // 63 characters
  return names[i];
}

}  // namespace

key_step random_step(std::mt19937_64& random, const generated_document& doc) {
  key_step step{};
  int roll = pick(random, 0, 99);
  if (roll < 55) {
    step.kind = key_step::command;
    step.keys = {navigation[pick(random, 0, std::size(navigation) - 1)].key};
  } else if (roll < 67) {
    step.kind = key_step::find;
    static const std::uint16_t f_keys[] = {0x2166, 0x2146, 0x2106, 0x2100};
    step.keys = {f_keys[pick(random, 0, 3)]};
    std::string typed = search_entry(random, doc);
    std::vector<std::uint16_t> words = typing(typed);
    // Now and then the reader corrects the entry: Backspace takes back the last character kept,
    // Esc throws away the whole line and starts again.
    if (pick(random, 0, 3) == 0) {
      for (int n = pick(random, 1, 4); n > 0; --n) {
        std::uint16_t edit = pick(random, 0, 2) ? keys::backspace : keys::esc;
        words.insert(words.begin() + pick(random, 0, int(words.size())), edit);
      }
    }
    // What the line input keeps: 63 characters at most, the rest rung away.
    for (std::uint16_t k : words) {
      if (k == keys::backspace) {
        if (!step.entry.empty()) step.entry.pop_back();
      } else if (k == keys::esc) {
        step.entry.clear();
      } else if (step.entry.size() < entry_capacity) {
        step.entry += char(k & 0xFF);
      }
      step.keys.push_back(k);
    }
    step.keys.push_back(keys::enter);
  } else if (roll < 73) {
    step.kind = key_step::continue_search;
    static const std::uint16_t c_keys[] = {0x2E63, 0x2E43, 0x2E03, 0x2E00};  // Ctrl+C selects C too
    step.keys = {c_keys[pick(random, 0, 3)]};
  } else if (roll < 88) {
    step.kind = key_step::label_jump;
    int n = pick(random, 1, 10);
    step = label_step(char(n == 10 ? '0' : '0' + n));
  } else if (roll < 93) {
    step.kind = key_step::write_out;
    static const std::uint16_t t_keys[] = {0x1474, 0x1454, 0x1414, 0x1400};
    step.keys = {t_keys[pick(random, 0, 3)]};
    step.entry = file_name(random);
    for (std::uint16_t k : typing(step.entry)) step.keys.push_back(k);
    step.keys.push_back(keys::enter);
  } else {
    step.kind = key_step::ignored;
    step.keys = {outside[pick(random, 0, std::size(outside) - 1)]};
  }
  return step;
}

key_step quit_step() { return {key_step::quit, {keys::esc}, {}, 0}; }

key_step command_step(std::uint16_t key) { return {key_step::command, {key}, {}, 0}; }

key_step label_step(char label) {
  int n = label == '0' ? 10 : label - '0';
  return {key_step::label_jump, {keys::f(n)}, {}, label};
}

std::string describe(const key_step& step) {
  auto hex = [](std::uint16_t key) {
    char text[16];
    std::snprintf(text, sizeof text, "key:0x%04X", key);
    return std::string(text);
  };
  auto quoted = [](const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
      std::uint8_t b = std::uint8_t(c);
      if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
        out += c;
      } else {
        char text[8];
        std::snprintf(text, sizeof text, "\\x%02X", b);
        out += text;
      }
    }
    return out + "\"";
  };
  switch (step.kind) {
    case key_step::command:
      for (const auto& k : navigation)
        if (k.key == step.keys[0]) return k.name;
      return hex(step.keys[0]);
    case key_step::find: {
      // The keys as typed, editing keys named, then what the line input kept.
      std::string typed;
      for (std::size_t i = 1; i + 1 < step.keys.size(); ++i) {
        std::uint16_t k = step.keys[i];
        if (k == keys::backspace)
          typed += "<Backspace>";
        else if (k == keys::esc)
          typed += "<Esc>";
        else
          typed += char(k & 0xFF);
      }
      std::string shown = hex(step.keys[0]) + " F " + quoted(typed);
      return typed == step.entry ? shown : shown + " (kept " + quoted(step.entry) + ")";
    }
    case key_step::continue_search:
      return hex(step.keys[0]) + " C";
    case key_step::label_jump:
      return std::string("F") + (step.label == '0' ? "10" : std::string(1, step.label));
    case key_step::write_out:
      return hex(step.keys[0]) + " T " + quoted(step.entry);
    case key_step::ignored:
      return hex(step.keys[0]) + " (no command)";
    case key_step::quit:
      return "Esc";
  }
  return "?";
}

std::string describe(const std::vector<key_step>& steps) {
  std::string out;
  for (const auto& s : steps) out += (out.empty() ? "" : ", ") + describe(s);
  return out;
}

}  // namespace properties
