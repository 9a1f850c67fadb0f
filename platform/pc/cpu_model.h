// Which processor the PC shows a program. The emulator is always a 386; an older model changes the
// FLAGS bits 12 to 15 on PUSHF and POPF, the difference programs test, and refuses the instructions
// it lacks (instruction_check.h).
#pragma once

#include <optional>
#include <string_view>

namespace pc {

enum class cpu_model { i8086, i286, i386 };

// "8086", "286" or "386"; nothing for any other name.
inline std::optional<cpu_model> cpu_model_named(std::string_view name) {
  if (name == "8086") return cpu_model::i8086;
  if (name == "286") return cpu_model::i286;
  if (name == "386") return cpu_model::i386;
  return std::nullopt;
}

}  // namespace pc
