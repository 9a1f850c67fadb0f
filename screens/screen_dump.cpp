// Screen dumps for headless runs.
#include "screens/screen_dump.h"

#include "cp437/cp437.h"
#include "cp437/utf8.h"

namespace screens {
namespace {

std::string row_hex(const pc::machine& m, int row, int byte) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  auto memory = m.memory();
  for (int column = 0; column < pc::screen_columns; ++column) {
    std::uint8_t v = memory[pc::screen_address + (row * pc::screen_columns + column) * 2 + byte];
    out.push_back(digits[v >> 4]);
    out.push_back(digits[v & 15]);
  }
  return out;
}

const char* state_name(pc::stop_reason reason) {
  switch (reason) {
    case pc::stop_reason::waiting:
      return "waiting";
    case pc::stop_reason::ended:
      return "ended";
    case pc::stop_reason::fault:
      return "fault";
    case pc::stop_reason::stopped:
      return "stopped";
  }
  return "fault";
}

}  // namespace

std::string screen_row_text(const pc::machine& m, int row) {
  std::string out;
  auto memory = m.memory();
  for (int column = 0; column < pc::screen_columns; ++column)
    cp437::append_utf8(
        out, cp437::glyph(memory[pc::screen_address + (row * pc::screen_columns + column) * 2]));
  return out;
}

nlohmann::json screen_dump_json(const pc::machine& m, const pc::run_result& result) {
  nlohmann::json rows = nlohmann::json::array(), bytes = nlohmann::json::array(),
                 attrs = nlohmann::json::array();
  for (int row = 0; row < pc::screen_rows; ++row) {
    rows.push_back(screen_row_text(m, row));
    bytes.push_back(row_hex(m, row, 0));
    attrs.push_back(row_hex(m, row, 1));
  }
  nlohmann::json calls = nlohmann::json::object();
  for (const auto& [key, count] : m.stats().calls) calls[key] = count;
  nlohmann::json dump;
  dump["state"] = state_name(result.reason);
  dump["exit_code"] =
      result.reason == pc::stop_reason::ended ? nlohmann::json(result.exit_code) : nlohmann::json();
  dump["message"] = result.message;
  dump["cursor"] = {m.cursor_row(), m.cursor_column()};
  dump["rows"] = rows;
  dump["bytes"] = bytes;
  dump["attrs"] = attrs;
  dump["stats"] = {{"instructions", m.stats().instructions}, {"calls", calls}};
  return dump;
}

std::string screen_dump_text(const pc::machine& m) {
  std::string out;
  for (int row = 0; row < pc::screen_rows; ++row) {
    out += screen_row_text(m, row);
    out.push_back('\n');
  }
  return out;
}

}  // namespace screens
