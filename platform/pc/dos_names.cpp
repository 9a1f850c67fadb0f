// DOS names to devices and host paths inside the drive folder.
#include "platform/pc/dos_names.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

namespace pc {
namespace fs = std::filesystem;

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Characters DOS does not take in a file or folder name; '.' is handled apart.
bool refused_in_name(unsigned char c) {
  if (c < 0x20) return true;
  constexpr std::string_view refused = "\"*+,:;<=>?[]|";
  return refused.find(static_cast<char>(c)) != std::string_view::npos;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

// The entry of folder that a DOS component names, if any.
std::optional<std::string> find_entry(const fs::path& folder, const std::string& component) {
  std::error_code ec;
  std::optional<std::string> best;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (entry == component) return entry;
    if (same_ignoring_case(entry, component) && (!best || entry < *best)) best = entry;
  }
  return best;
}

dos_lookup refused(std::uint16_t error) {
  dos_lookup lookup;
  lookup.error = error;
  return lookup;
}

dos_lookup on_host(fs::path host_path, bool exists) {
  dos_lookup lookup;
  lookup.host_path = std::move(host_path);
  lookup.exists = exists;
  return lookup;
}

// DOS keeps a name and its extension padded with spaces, so "NEW .TXT" is NEW.TXT and "NEW." is
// NEW, its extension empty.
std::string padding_dropped(std::string_view piece) {
  if (piece.size() > 1 && piece.back() == '.') piece.remove_suffix(1);
  std::size_t dot = piece.rfind('.');
  std::string_view base = piece.substr(0, dot);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string kept(base);
  if (dot != std::string_view::npos) kept += piece.substr(dot);
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return kept;
}

std::string_view without_trailing_spaces(std::string_view piece) {
  while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
  return piece;
}

}  // namespace

std::string short_name(std::string_view component) {
  std::size_t dot = component.find('.');
  std::string_view base = without_trailing_spaces(component.substr(0, dot).substr(0, 8));
  std::string shortened(base);
  if (dot != std::string_view::npos) {
    std::string_view extension = component.substr(dot + 1);
    extension = without_trailing_spaces(extension.substr(0, extension.find('.')).substr(0, 3));
    if (!extension.empty()) shortened += "." + std::string(extension);
  }
  for (char& c : shortened) c = upper(c);
  return shortened;
}

dos_path parse_dos_path(std::string_view name, bool long_names) {
  name = name.substr(0, name.find('\0'));
  if (name.size() > max_dos_name_length) return {path_not_found, {}};
  if (name.size() >= 2 && name[1] == ':') {
    if (upper(name[0]) != 'C') return {path_not_found, {}};  // the PC has one drive
    name.remove_prefix(2);
  }
  if (name.size() >= 2 && is_separator(name[0]) && is_separator(name[1]))
    return {path_not_found, {}};
  // The current folder is always the root, so a relative name starts there as well.
  if (!name.empty() && is_separator(name[0])) name.remove_prefix(1);

  dos_path path;
  while (true) {
    std::size_t end = 0;
    while (end < name.size() && !is_separator(name[end])) ++end;
    std::string_view piece = name.substr(0, end);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (piece.empty()) return {path_not_found, {}};
    if (piece == "..") {
      if (path.components.empty()) return {path_not_found, {}};
      path.components.pop_back();
    } else if (piece != ".") {
      if (piece[0] == '.') return {path_not_found, {}};
      // "LPT1:" is the device, as DOS programs have long written it.
      bool last = end == name.size();
      if (last && piece.size() > 1 && piece.back() == ':' &&
          device_of(piece.substr(0, piece.size() - 1)))
        piece.remove_suffix(1);
      for (char c : piece)
        if (refused_in_name(static_cast<unsigned char>(c))) return {path_not_found, {}};
      std::string component = padding_dropped(piece);
      // Judged after the padding is gone, so that " .ssh" is no way round the dot rule: DOS keeps
      // no name that is empty or begins with a blank or a dot.
      if (component.empty() || component[0] == ' ' || component[0] == '.')
        return {path_not_found, {}};
      if (!long_names) component = short_name(component);
      if (component.empty()) return {path_not_found, {}};
      path.components.push_back(std::move(component));
    }
    if (end == name.size()) break;
    name.remove_prefix(end + 1);
  }
  if (path.components.empty()) return {path_not_found, {}};
  return path;
}

std::optional<dos_device> device_of(std::string_view component) {
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  struct named {
    std::string_view name;
    dos_device device;
  };
  static constexpr std::array<named, 11> devices = {{
      {"CON", dos_device::con},
      {"NUL", dos_device::nul},
      {"PRN", dos_device::lpt1},
      {"LPT1", dos_device::lpt1},
      {"LPT2", dos_device::lpt2},
      {"LPT3", dos_device::lpt3},
      {"AUX", dos_device::com1},
      {"COM1", dos_device::com1},
      {"COM2", dos_device::com2},
      {"COM3", dos_device::com3},
      {"COM4", dos_device::com4},
  }};
  for (const named& d : devices)
    if (same_ignoring_case(base, d.name)) return d.device;
  return std::nullopt;
}

dos_drive::dos_drive(const fs::path& folder, bool long_names) : long_names_(long_names) {
  std::error_code ec;
  fs::path root = fs::canonical(folder, ec);
  if (!ec && fs::is_directory(root, ec)) root_ = root;
}

bool dos_drive::inside(const fs::path& host_path) const {
  fs::path relative = host_path.lexically_relative(root_);
  return !relative.empty() && *relative.begin() != "..";
}

bool names_absent_device(std::string_view component) {
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  return same_ignoring_case(base, "CLOCK$") || same_ignoring_case(base, "CONFIG$");
}

dos_lookup dos_drive::look_up(std::string_view dos_name) const {
  if (root_.empty()) return refused(path_not_found);
  dos_path path = parse_dos_path(dos_name, long_names_);
  if (path.error) return refused(path.error);

  // Follows a link found on the way to the place it finally leads; nullopt when that is outside
  // the drive folder, or the links go round in a loop. A dangling link is followed too, to where
  // a create would put the file.
  auto follow = [this](const fs::path& link) -> std::optional<fs::path> {
    fs::path current = link;
    for (int hops = 0; hops < 40; ++hops) {
      std::error_code ec;
      fs::path target = fs::read_symlink(current, ec);
      if (ec) return std::nullopt;
      if (target.is_relative()) target = current.parent_path() / target;
      fs::path resolved = fs::weakly_canonical(target, ec);
      if (ec) return std::nullopt;
      if (!fs::is_symlink(fs::symlink_status(resolved, ec))) {
        if (!inside(resolved)) return std::nullopt;
        return resolved;
      }
      current = resolved;
    }
    return std::nullopt;
  };

  fs::path folder = root_;
  for (std::size_t i = 0; i + 1 < path.components.size(); ++i) {
    std::optional<std::string> entry = find_entry(folder, path.components[i]);
    if (!entry) return refused(path_not_found);
    fs::path next = folder / *entry;
    std::error_code ec;
    if (fs::is_symlink(next, ec)) {
      std::optional<fs::path> target = follow(next);
      if (!target) return refused(access_denied);
      next = *target;
    }
    if (!fs::is_directory(fs::symlink_status(next, ec))) return refused(path_not_found);
    folder = next;
  }

  const std::string& last = path.components.back();
  if (names_absent_device(last)) return refused(access_denied);
  if (std::optional<dos_device> device = device_of(last)) {
    dos_lookup lookup;
    lookup.device = device;
    return lookup;
  }

  std::optional<std::string> entry = find_entry(folder, last);
  if (!entry) return on_host(folder / last, false);
  fs::path found = folder / *entry;
  std::error_code ec;
  if (fs::is_symlink(found, ec)) {
    std::optional<fs::path> target = follow(found);
    if (!target) return refused(access_denied);
    return on_host(*target, fs::exists(fs::symlink_status(*target, ec)));
  }
  return on_host(found, true);
}

}  // namespace pc
