// The 8.3 rules for a program name, and a name that obeys them.
#include "cli/dos_program_name.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace cli {
namespace {

constexpr std::size_t base_limit = 8;
constexpr std::size_t extension_limit = 3;

// Letters, digits, bytes from 0x80 up and these punctuation marks; the rest DOS refuses in names.
bool allowed_in_name(unsigned char c) {
  return std::isalnum(c) || c >= 0x80 || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

constexpr std::array<const char*, 12> device_names = {
    "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

std::string upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string only_allowed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (allowed_in_name(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

}  // namespace

std::optional<dos_name_advice> check_dos_program_name(const std::string& file_name) {
  auto dot = file_name.rfind('.');
  std::string base = dot == std::string::npos ? file_name : file_name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : file_name.substr(dot + 1);
  std::string ext_upper = upper(extension);

  std::string problem;
  auto bad = std::find_if_not(file_name.begin(), file_name.end(), [&](char c) {
    return c == '.' || allowed_in_name(static_cast<unsigned char>(c));
  });
  if (bad != file_name.end() || base.find('.') != std::string::npos) {
    std::string what = bad != file_name.end() ? std::string(1, *bad) : ".";
    if (what == " ")
      what = "a blank";
    else
      what = "\"" + what + "\"";
    problem = "DOS names cannot hold " + what;
  } else if (base.empty() || base.size() > base_limit || extension.size() > extension_limit) {
    problem = "DOS names have 1 to 8 characters, a dot and an extension of up to 3";
  } else if (ext_upper != "EXE" && ext_upper != "COM") {
    problem = "DOS starts a program by name only with the extension .EXE (or .COM)";
  } else if (std::find(device_names.begin(), device_names.end(), upper(base)) !=
             device_names.end()) {
    problem = "DOS takes " + upper(base) + " for a device, not a file";
  }
  if (problem.empty()) return std::nullopt;

  std::string suggested = upper(only_allowed(base)).substr(0, base_limit);
  if (suggested.empty() ||
      std::find(device_names.begin(), device_names.end(), suggested) != device_names.end()) {
    suggested = "PROGRAM";
  }
  std::string suggested_extension = ext_upper == "COM" ? "COM" : "EXE";
  return dos_name_advice{problem, suggested + "." + suggested_extension};
}

}  // namespace cli
