/*
 * Picks a capture rate in one pass: for target 30, ranges (50, 60) and (40, 45) give 40.
 */
#include "webcam/backend.hpp"

namespace webcam {

std::optional<double> capture_rate(const std::vector<RateRange>& ranges, double target) {
  std::optional<double> above;
  for (const auto& [low, high] : ranges) {
    if (low <= target && target <= high) return target;
    if (low > target && (!above || low < *above)) above = low;
  }
  return above;
}

}  // namespace webcam
