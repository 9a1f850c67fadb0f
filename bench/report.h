// The benchmark's figures: sections of named rows, printed as a table or as JSON. A row whose
// figures could not be taken carries null and shows as n/a.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// What a figure is held to: the value in `column` at most (or at least) `limit`.
struct goal {
  std::string column;
  double limit = 0;
  enum { at_most, at_least } direction = at_most;
  std::string aim;  // a nearer mark, shown beside the goal
};

struct row {
  std::string key;          // its name in the JSON
  std::string label;        // its name in the table
  nlohmann::json value;     // an object of figures by column, or null when n/a
  std::string note;         // what the figure is measured on, or why it is n/a
  std::string detail = {};  // more for the table only, where the JSON has it as figures
  std::optional<goal> target = {};
};

struct column {
  std::string key;
  std::string heading;
  int decimals = 0;
};

struct section {
  std::string key;
  std::string title;
  std::vector<column> columns;
  std::vector<row> rows;
};

// A section with a goal in any row gets a last column, "goal": the limit and whether it is met.
void print_table(std::ostream& out, const std::vector<section>& sections);

// {section key: {row key: {figures..., "note": ..., "goal": {"column", "at_most" or "at_least",
// "met"}} or {"value": null, "note": ...}}}, in the order of the table.
nlohmann::ordered_json to_json(const std::vector<section>& sections);

}  // namespace bench
