// A document as one self-contained web page that reads like its program: every collected screen
// as a <pre>, a small script that maps the program's keys to the screen each one reaches, and key
// names on a screen (PgDn, PgUp, Home, End, F1 to F10) as links to that screen.
#pragma once

#include <string>
#include <vector>

#include "screens/document_screens.h"

namespace screens {

// The page's title is the program's own title row on the first screen, without the blanks that
// centre it. program_name (the file's name, for the notes that F and T need the program) is UTF-8.
std::string document_page(const std::vector<document_screen>& screens,
                          const std::string& program_name);

}  // namespace screens
