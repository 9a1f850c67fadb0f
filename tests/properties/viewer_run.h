// One generated document run in the PC under a key sequence, with every property checked at every
// key wait: no fault or hang, no write outside the viewer's own data and its stack, the view state
// and the text window as the rules give them, the status row showing the state, the document image
// and the title row unchanged, and what T wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/properties/generated_documents.h"
#include "tests/properties/key_steps.h"

namespace properties {

inline constexpr std::size_t at_start_up = std::size_t(-1);

struct broken_property {
  std::size_t step;  // index of the step after which it was found, or at_start_up
  std::string what;
};

struct run_figures {
  std::uint64_t most_instructions_per_step = 0;
  std::uint32_t deepest_stack_write = 0x10000;  // lowest position written in the stack region
};

// A run from a fresh start up to the first broken property, or to the end of the steps.
std::optional<broken_property> run_steps(const generated_document& doc,
                                         const std::vector<key_step>& steps,
                                         run_figures* figures = nullptr);

// Drops steps, one at a time, as long as some property still breaks: the smallest sequence found.
std::vector<key_step> shrink(const generated_document& doc, std::vector<key_step> steps);

}  // namespace properties
