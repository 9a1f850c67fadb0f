// The headless view of a stopped machine: the JSON dump (state, exit code, message, cursor, the 25
// rows as glyphs, their bytes and attributes in hex, statistics) and the text dump (the rows
// alone).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/pc/machine.h"

namespace screens {

nlohmann::json screen_dump_json(const pc::machine& m, const pc::run_result& result);

// The 25 rows of page 0 as UTF-8, 80 glyphs each, every row ended by a newline.
std::string screen_dump_text(const pc::machine& m);

// One row's 80 glyphs as UTF-8: code page 437, 00h as a blank, FFh as U+00A0.
std::string screen_row_text(const pc::machine& m, int row);

}  // namespace screens
