// A document as one self-contained web page that reads like its program: every collected screen
// as a <pre>, a small script that maps the program's keys to the screen each one reaches and finds
// text as F does, and key names on a screen (PgDn, PgUp, Home, End, F1 to F10) as links to that
// screen. Without scripts the page shows the screens the page keys reach, one below the other.
// The volumes of one document can share a page: a bar of their names above the screens, the names
// linked on the screens too, n and p for the next and the previous volume, and a search that runs
// on through the volumes after the one shown and round from the first.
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

struct page_volume {
  const document_screens* screens;
  std::span<const std::uint8_t> text;
  std::string program_name;
};

// The volumes in order, the first giving the title; one volume makes the page above.
std::string document_page(std::span<const page_volume> volumes);

}  // namespace screens
