/*
 * Formats the time left as minutes and seconds, rounded down and capped at 99:59; 61,999 ms gives
 * 01:01, and a past or non-finite end gives 00:00.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "stage_overlay/render.hpp"

namespace stage_overlay {

std::string timer_text(std::uint64_t now_ms, double ends_at_ms) {
  constexpr double kLongest = 5999;  // 99:59
  const double remaining = ends_at_ms - static_cast<double>(now_ms);
  std::uint32_t seconds = 0;
  if (std::isfinite(remaining) && remaining > 0)
    seconds = static_cast<std::uint32_t>(std::min(std::floor(remaining / 1000), kLongest));
  return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

}  // namespace stage_overlay
