// The loader's refusal of a program file.
#pragma once

#include <stdexcept>

namespace pc {

// A program file the loader refuses (not MZ, truncated, sizes that disagree, too much memory
// asked).
class load_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pc
