// The help line from the list of page keys.
#include "screens/page_keys.h"

#include <string_view>

namespace screens {
namespace {

std::string shown(std::string_view browser_key) {
  return browser_key == " " ? "Space" : std::string(browser_key);
}

// The stand-ins of one key, after its own, as "j, Space".
std::string stand_ins(const page_key& key) {
  std::string out;
  for (std::size_t i = 1; i < key.browser.size() && *key.browser[i]; ++i)
    out += (out.empty() ? "" : ", ") + shown(key.browser[i]);
  return out;
}

}  // namespace

std::string page_keys_help() {
  std::string out;
  for (std::size_t k = 0; k < first_label_key; ++k)
    out += std::string(page_keys[k].name) + " (" + stand_ins(page_keys[k]) + "), ";
  const page_key& first = page_keys[first_label_key];
  const page_key& ninth = page_keys[page_keys.size() - 2];
  const page_key& last = page_keys.back();
  return out + first.name + " to " + last.name + " (" + stand_ins(first) + " to " +
         stand_ins(ninth) + ", " + stand_ins(last) + ")";
}

}  // namespace screens
