// Whether DOS can start a program file by the name it is given: 8.3, with the characters DOS
// allows in names, an extension it runs, and no device name.
#pragma once

#include <optional>
#include <string>

namespace cli {

struct dos_name_advice {
  std::string problem;     // what is wrong with the name
  std::string suggestion;  // a name DOS can start, e.g. "AVERYLON.EXE"
};

// Nothing when DOS can start `file_name` (a name without folders) as it is.
std::optional<dos_name_advice> check_dos_program_name(const std::string& file_name);

}  // namespace cli
