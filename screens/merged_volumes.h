// The volumes of one document as one set of screens, for one web page: every volume's screens
// that the page keys reach first, volume after volume, then every volume's search screens; the
// screen numbers in each volume's keys, searches and found lines renumbered to match. The text
// lines follow one another too, so that a search runs on from a volume into the next ones and
// round from the first.
#pragma once

#include <span>
#include <vector>

#include "screens/document_screens.h"

namespace screens {

struct merged_volumes {
  document_screens screens;       // top_line counts the lines of the volumes before
  std::vector<int> first_screen;  // of each volume
  std::vector<int> volume_of;     // of each screen
};

// line_counts: each volume's text lines, as the page's search sees them. A volume's found lines
// for an attribute none of its screens has are those from the attribute of its first screen: the
// screen F shows on a reader coming to that volume from its start.
merged_volumes merge_volumes(std::span<const document_screens* const> volumes,
                             std::span<const int> line_counts);

}  // namespace screens
