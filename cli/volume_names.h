// The file names of a document's volumes: NAME.EXE becomes NAME1.EXE, NAME2.EXE, ..., the name
// shortened so that each stays a DOS 8.3 name.
#pragma once

#include <string>
#include <vector>

namespace cli {

// `output` as given to -o, with its folder; a name without an extension gets .EXE.
std::vector<std::string> volume_names(const std::string& output, int count);

}  // namespace cli
