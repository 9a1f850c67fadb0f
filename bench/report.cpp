// Table and JSON output of the benchmark's figures.
#include "bench/report.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

namespace bench {
namespace {

std::string format_figure(const nlohmann::json& value, const column& c) {
  if (!value.is_object() || !value.contains(c.key) || value[c.key].is_null()) return "n/a";
  const nlohmann::json& figure = value[c.key];
  if (figure.is_string()) return figure.get<std::string>();
  char buffer[64];
  if (figure.is_number_integer() || figure.is_number_unsigned())
    std::snprintf(buffer, sizeof buffer, "%lld", figure.get<long long>());
  else
    std::snprintf(buffer, sizeof buffer, "%.*f", c.decimals, figure.get<double>());
  return buffer;
}

std::optional<double> number(const nlohmann::json& value, const std::string& key) {
  if (!value.is_object() || !value.contains(key)) return std::nullopt;
  const nlohmann::json& figure = value[key];
  if (figure.is_number()) return figure.get<double>();
  if (figure.is_string()) {
    // Figures given as text with their decimals (per-byte rates).
    try {
      return std::stod(figure.get<std::string>());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<bool> met(const row& r) {
  std::optional<double> figure = number(r.value, r.target->column);
  if (!figure) return std::nullopt;
  return r.target->direction == goal::at_most ? *figure <= r.target->limit
                                              : *figure >= r.target->limit;
}

std::string goal_text(const row& r) {
  if (!r.target) return "";
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", r.target->limit);
  std::string text = std::string(r.target->direction == goal::at_most ? "<= " : ">= ") + limit;
  std::optional<bool> ok = met(r);
  text += !ok ? " n/a" : *ok ? " met" : " MISSED";
  if (!r.target->aim.empty()) text += " (" + r.target->aim + ")";
  return text;
}

}  // namespace

void print_table(std::ostream& out, const std::vector<section>& sections) {
  for (const section& s : sections) {
    std::size_t label_width = 0;
    for (const row& r : s.rows) label_width = std::max(label_width, r.label.size());
    std::vector<std::size_t> widths;
    for (const column& c : s.columns) {
      std::size_t width = c.heading.size();
      for (const row& r : s.rows) width = std::max(width, format_figure(r.value, c).size());
      widths.push_back(width);
    }
    std::size_t goal_width = 0;
    for (const row& r : s.rows) goal_width = std::max(goal_width, goal_text(r).size());
    if (goal_width) goal_width = std::max(goal_width, std::string("goal").size());
    out << s.title << '\n';
    out << "  " << std::string(label_width, ' ');
    for (std::size_t i = 0; i < s.columns.size(); ++i)
      out << "  " << std::string(widths[i] - s.columns[i].heading.size(), ' ')
          << s.columns[i].heading;
    if (goal_width)
      out << "  "
          << "goal" << std::string(goal_width - 4, ' ');
    out << '\n';
    for (const row& r : s.rows) {
      out << "  " << r.label << std::string(label_width - r.label.size(), ' ');
      for (std::size_t i = 0; i < s.columns.size(); ++i) {
        std::string figure = format_figure(r.value, s.columns[i]);
        out << "  " << std::string(widths[i] - figure.size(), ' ') << figure;
      }
      if (goal_width) {
        std::string g = goal_text(r);
        out << "  " << g << std::string(goal_width - g.size(), ' ');
      }
      if (!r.note.empty()) out << "  " << r.note;
      if (!r.detail.empty()) out << (r.note.empty() ? "  " : "; ") << r.detail;
      out << '\n';
    }
    out << '\n';
  }
}

nlohmann::ordered_json to_json(const std::vector<section>& sections) {
  nlohmann::ordered_json all = nlohmann::ordered_json::object();
  for (const section& s : sections) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::object();
    for (const row& r : s.rows) {
      nlohmann::ordered_json entry = nlohmann::ordered_json::object();
      if (r.value.is_object())
        for (const auto& [name, figure] : r.value.items()) entry[name] = figure;
      else
        entry["value"] = nullptr;
      if (!r.note.empty()) entry["note"] = r.note;
      if (r.target) {
        std::optional<bool> ok = met(r);
        entry["goal"] = {
            {"column", r.target->column},
            {r.target->direction == goal::at_most ? "at_most" : "at_least", r.target->limit},
            {"met", ok ? nlohmann::ordered_json(*ok) : nlohmann::ordered_json()}};
      }
      rows[r.key] = entry;
    }
    all[s.key] = rows;
  }
  return all;
}

}  // namespace bench
