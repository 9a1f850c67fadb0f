#include "authoring/notes.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "authoring/gfm_nodes.h"

namespace authoring {
namespace {

// An autolink, a bare address or a link written with its address as its text. The autolink
// extension adds "mailto:" to a bare e-mail address and "http://" to a bare "www." address; any
// other scheme the text leaves out is part of the address the reader needs.
bool shows_address(std::string_view text, std::string_view address) {
  if (text == address) return true;
  std::string_view scheme = text.substr(0, 4) == "www." ? "http://" : "mailto:";
  return address.size() == scheme.size() + text.size() &&
         address.substr(0, scheme.size()) == scheme && address.substr(scheme.size()) == text;
}

// A table cell wraps an address at its own narrow width; the note gives it whole.
bool in_table_cell(cmark_node* node) {
  for (cmark_node* up = cmark_node_parent(node); up; up = cmark_node_parent(up))
    if (cmark_node_get_type(up) == CMARK_NODE_TABLE_CELL) return true;
  return false;
}

cmark_node* text_node(const std::string& text) {
  cmark_node* node = cmark_node_new(CMARK_NODE_TEXT);
  cmark_node_set_literal(node, text.c_str());
  return node;
}

cmark_node* custom(cmark_node_type type, std::string_view name) {
  cmark_node* node = cmark_node_new(type);
  cmark_node_set_on_enter(node, std::string(name).c_str());
  return node;
}

cmark_node* reference(const std::string& shown) {
  cmark_node* node = custom(CMARK_NODE_CUSTOM_INLINE, note_node);
  cmark_node_append_child(node, text_node(shown));
  return node;
}

void place_or_drop(cmark_node* parent, cmark_node* child) {
  if (!place_inline(parent, nullptr, child)) cmark_node_free(child);
}

std::string marker(int number) { return "[" + std::to_string(number) + "]"; }

struct gatherer {
  cmark_node* document;
  link_addresses links;
  int next_number = 1;
  std::vector<cmark_node*> footnotes;  // definitions, by the parser's number - 1
  std::map<std::size_t, int> footnote_numbers;
  std::deque<std::size_t> footnotes_due;                   // of the part being read
  std::vector<std::pair<int, std::string>> addresses_due;  // of the page being read
  std::map<std::string, int> page_addresses;

  void link(cmark_node* node) {
    std::string address = cmark_node_get_url(node) ? cmark_node_get_url(node) : "";
    if (address.empty() || address[0] == '#') return;
    if (!cmark_node_first_child(node)) {
      cmark_node_append_child(node, text_node(address));
      return;
    }
    if (shows_address(plain_text(node), address) && !in_table_cell(node)) return;
    if (links == link_addresses::none) return;
    if (links == link_addresses::in_line) {
      place_or_drop(node, reference(" <" + address + ">"));
      return;
    }
    auto [seen, fresh] = page_addresses.try_emplace(address, next_number);
    if (fresh) {
      addresses_due.push_back({next_number, address});
      ++next_number;
    }
    place_or_drop(node, reference(marker(seen->second)));
  }

  void footnote_reference(cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    std::size_t index = 0;
    if (!literal ||
        std::from_chars(literal, literal + std::strlen(literal), index).ec != std::errc() ||
        index == 0 || index > footnotes.size())
      return;
    auto [seen, fresh] = footnote_numbers.try_emplace(index - 1, next_number);
    if (fresh) {
      footnotes_due.push_back(index - 1);
      ++next_number;
    }
    cmark_node* shown = reference(marker(seen->second));
    if (place_inline(cmark_node_parent(node), node, shown))
      cmark_node_free(node);
    else
      cmark_node_free(shown);
  }

  // The links and footnote references under `node` in reading order, found by cmark's own
  // iterator, which needs no stack of ours however deep the tree, and numbered after the walk,
  // which changes the tree.
  void walk(cmark_node* node) {
    std::vector<cmark_node*> found;
    cmark_iter* iter = cmark_iter_new(node);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      cmark_node* n = cmark_iter_get_node(iter);
      cmark_node_type type = cmark_node_get_type(n);
      if (event == CMARK_EVENT_ENTER &&
          (type == CMARK_NODE_LINK || type == CMARK_NODE_FOOTNOTE_REFERENCE))
        found.push_back(n);
    }
    cmark_iter_free(iter);
    for (cmark_node* n : found) {
      if (cmark_node_get_type(n) == CMARK_NODE_LINK)
        link(n);
      else
        footnote_reference(n);
    }
  }

  // The notes due, as a block before `before` (or at the end); footnotes only at a part's end.
  void flush(cmark_node* before, bool part_ends) {
    std::vector<std::pair<int, cmark_node*>> notes;
    while (part_ends && !footnotes_due.empty()) {
      std::size_t index = footnotes_due.front();
      footnotes_due.pop_front();
      cmark_node* definition = footnotes[index];
      walk(definition);
      int number = footnote_numbers[index];
      cmark_node* note = custom(CMARK_NODE_CUSTOM_BLOCK, marker(number));
      while (cmark_node* block = cmark_node_first_child(definition)) {
        cmark_node_unlink(block);
        if (!cmark_node_append_child(note, block)) cmark_node_free(block);
      }
      notes.push_back({number, note});
    }
    for (const auto& [number, address] : addresses_due) {
      cmark_node* link = cmark_node_new(CMARK_NODE_LINK);
      cmark_node_set_url(link, address.c_str());
      cmark_node_append_child(link, text_node(address));
      cmark_node* paragraph = cmark_node_new(CMARK_NODE_PARAGRAPH);
      cmark_node_append_child(paragraph, link);
      cmark_node* note = custom(CMARK_NODE_CUSTOM_BLOCK, marker(number));
      cmark_node_append_child(note, paragraph);
      notes.push_back({number, note});
    }
    addresses_due.clear();
    page_addresses.clear();
    if (notes.empty()) return;
    std::sort(notes.begin(), notes.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    cmark_node* block = custom(CMARK_NODE_CUSTOM_BLOCK, notes_node);
    for (auto& [number, note] : notes) cmark_node_append_child(block, note);
    bool placed =
        before ? cmark_node_insert_before(before, block) : cmark_node_append_child(document, block);
    if (!placed) cmark_node_free(block);
  }

  void run() {
    int highest = 7;
    for (cmark_node* c = cmark_node_first_child(document); c;) {
      cmark_node* next = cmark_node_next(c);
      if (cmark_node_get_type(c) == CMARK_NODE_HEADING)
        highest = std::min(highest, cmark_node_get_heading_level(c));
      if (cmark_node_get_type(c) == CMARK_NODE_FOOTNOTE_DEFINITION) {
        cmark_node_unlink(c);
        footnotes.push_back(c);
      }
      c = next;
    }
    for (cmark_node* c = cmark_node_first_child(document); c;) {
      cmark_node* next = cmark_node_next(c);
      if (cmark_node_get_type(c) == CMARK_NODE_HEADING &&
          cmark_node_get_heading_level(c) <= highest + 1)
        flush(c, cmark_node_get_heading_level(c) <= highest);
      walk(c);
      c = next;
    }
    flush(nullptr, true);
    for (cmark_node* definition : footnotes) cmark_node_free(definition);
  }
};

}  // namespace

void gather_notes(cmark_node* document, link_addresses links) {
  gatherer notes{document, links, 1, {}, {}, {}, {}, {}};
  notes.run();
}

}  // namespace authoring
