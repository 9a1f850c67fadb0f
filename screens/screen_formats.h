// The formats a stopped run's screen can be given in, by name: json (the default), text, ansi, html
// and png.
#pragma once

#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "screens/text_screen.h"

namespace screens {

std::vector<std::string> format_names();

// The dump in the named format; text formats end with a newline. Throws std::invalid_argument for
// an unknown name.
std::string dump_screen(const std::string& format, const pc::machine& m,
                        const pc::run_result& result, const picture_options& options);

}  // namespace screens
