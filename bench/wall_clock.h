// Wall-time helpers for the host figures: a steady clock, milliseconds, and the median of samples.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using wall_clock = std::chrono::steady_clock;

inline double milliseconds(wall_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The middle sample (the upper one of the two middles for an even count); 0 for none.
inline double median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

inline double largest(const std::vector<double>& samples) {
  return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

}  // namespace bench
