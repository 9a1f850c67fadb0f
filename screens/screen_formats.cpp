// Choosing a screen format by name.
#include "screens/screen_formats.h"

#include <stdexcept>

#include "screens/ansi_picture.h"
#include "screens/html_screen.h"
#include "screens/png_picture.h"
#include "screens/screen_dump.h"

namespace screens {

std::vector<std::string> format_names() { return {"json", "text", "ansi", "html", "png"}; }

std::string dump_screen(const std::string& format, const pc::machine& m,
                        const pc::run_result& result, const picture_options& options) {
  if (format == "json" || format.empty())
    // A message can carry a program's bytes that are not UTF-8: they show as U+FFFD.
    return screen_dump_json(m, result).dump(-1, ' ', false,
                                            nlohmann::json::error_handler_t::replace) +
           "\n";
  if (format == "text") return screen_dump_text(m);
  if (format == "ansi") return ansi_picture(read_screen(m), options);
  if (format == "html") return html_picture(read_screen(m), options);
  if (format == "png") return png_picture(read_screen(m), options);
  throw std::invalid_argument("unknown screen format " + format);
}

}  // namespace screens
