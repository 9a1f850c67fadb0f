// The three deliverables built in-process from their sources (deliverables/NAME/title.txt and
// document.md or document.txt, UTF-8), the way foliant build makes them, so the figures do not
// wait for the build.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct deliverable {
  std::string name;                // guide, companion, agreement
  std::vector<std::uint8_t> text;  // the document text in code page 437
  std::vector<std::uint8_t> file;  // the program file
};

struct deliverable_result {
  std::string name;
  std::optional<deliverable> built;
  std::string problem;  // why it is missing, when it is
};

// Builds deliverables/NAME under source_root; a missing or broken source leaves `built` empty.
deliverable_result build_deliverable(const std::filesystem::path& source_root,
                                     const std::string& name);

}  // namespace bench
