// Blocks that carry a line of the Markdown source. A block made from HTML needs the line of its
// tag, so that messages about it (a heading's key, a code line past column 80) name that line;
// the parser's places cannot be set, so the blocks come from a parse of stand-ins, one at every
// line, made once and grown as later lines are asked for.
#pragma once

#include <cmark-gfm.h>

#include <string>
#include <vector>

namespace authoring {

class placed_blocks {
 public:
  placed_blocks() = default;
  placed_blocks(const placed_blocks&) = delete;
  placed_blocks& operator=(const placed_blocks&) = delete;
  ~placed_blocks();

  // An empty heading whose place is `line`; without a place when `line` is below 1 or its stand-in
  // is taken.
  cmark_node* heading(int line);
  // An empty fenced code block whose fence stands at `line`, so its text begins on the next.
  cmark_node* code_block(int line);

 private:
  struct pool {
    std::string unit;  // the Markdown of one stand-in
    int first_line = 1;
    cmark_node* document = nullptr;
    std::vector<cmark_node*> at_line;  // by line - 1; null where none starts or it was taken
  };

  cmark_node* take(pool& from, int line, cmark_node_type type);

  pool headings_{"# x\n", 1, nullptr, {}};
  pool code_[2] = {{"```\n```\n", 1, nullptr, {}},
                   {"```\n```\n", 2, nullptr, {}}};  // fences on odd and on even lines
};

}  // namespace authoring
