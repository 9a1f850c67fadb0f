// Random key sequences for the viewer: every command key (with the character codes a keyboard may
// pair with its scan code), F and T with the entry typed after them, and keys that select nothing.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/properties/generated_documents.h"

namespace properties {

struct key_step {
  enum kind_t { command, find, continue_search, label_jump, write_out, ignored, quit } kind;
  std::vector<std::uint16_t> keys;  // the command key, then for F and T the typed entry and Enter
  std::string entry;                // F and T: the characters the line input keeps (at most 63)
  char label = 0;                   // F1 to F10: "1" to "9", "0"
};

// One step of each kind at random; F entries are often pieces of the document's own lines.
key_step random_step(std::mt19937_64& random, const generated_document& doc);
key_step quit_step();
key_step label_step(char label);
key_step command_step(
    std::uint16_t key);  // a navigation key  // F1 to F9 for "1" to "9", F10 for "0"

// "PgDn", "F \"abc\"", "T \"OUT.TXT\"", "key:0x5400": for a failure message.
std::string describe(const key_step& step);
std::string describe(const std::vector<key_step>& steps);

}  // namespace properties
