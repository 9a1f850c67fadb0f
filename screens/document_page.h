// A document as one self-contained web page that reads like its program: every collected screen
// as a <pre>, a small script that maps the program's keys to the screen each one reaches and finds
// text as F does, and key names on a screen (PgDn, PgUp, Home, End, F1 to F10) as links to that
// screen. Without scripts the page shows the screens the page keys reach, one below the other.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "screens/document_screens.h"

namespace screens {

// text is the document text (code page 437, as the program file holds it), for the search. The
// page's title is the program's own title row on the first screen, without the blanks that centre
// it. program_name (the file's name, for the notes that T needs the program) is UTF-8.
std::string document_page(const document_screens& screens, std::span<const std::uint8_t> text,
                          const std::string& program_name);

}  // namespace screens
