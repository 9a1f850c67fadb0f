// How often each service was called, by interrupt << 8 | AH (int 20h under AH 0). The functions
// the PC answers have a slot each, counted at every call without a hash; any other call goes to a
// map.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

namespace pc {

class call_counts {
 public:
  void add(std::uint16_t key) {
    if (std::uint64_t* slot = slot_of(key))
      ++*slot;
    else
      ++others_[key];
  }
  // Calls visit(key, count) for every service called at least once.
  template <class visitor>
  void each(visitor visit) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i]) visit(key_of(i), slots_[i]);
    for (const auto& [key, count] : others_) visit(key, count);
  }
  void clear() {
    slots_.fill(0);
    others_.clear();
  }

 private:
  // Int 10h and 16h with AH up to 1Fh, int 21h with AH up to 7Fh, then int 20h.
  static constexpr std::size_t video = 0, keyboard = 0x20, dos = 0x40, end = 0xC0;
  std::uint64_t* slot_of(std::uint16_t key) {
    unsigned ah = key & 0xFF;
    switch (key >> 8) {
      case 0x10:
        return ah < 0x20 ? &slots_[video + ah] : nullptr;
      case 0x16:
        return ah < 0x20 ? &slots_[keyboard + ah] : nullptr;
      case 0x21:
        return ah < 0x80 ? &slots_[dos + ah] : nullptr;
      case 0x20:
        return ah == 0 ? &slots_[end] : nullptr;
    }
    return nullptr;
  }
  static std::uint16_t key_of(std::size_t slot) {
    if (slot == end) return 0x2000;
    if (slot >= dos) return std::uint16_t(0x2100 | (slot - dos));
    if (slot >= keyboard) return std::uint16_t(0x1600 | (slot - keyboard));
    return std::uint16_t(0x1000 | slot);
  }
  std::array<std::uint64_t, end + 1> slots_{};
  std::unordered_map<std::uint16_t, std::uint64_t> others_;
};

}  // namespace pc
