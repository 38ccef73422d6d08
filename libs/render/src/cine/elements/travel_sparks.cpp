/*
 * Spreads sparks evenly over a list of points: spark_range gives stride and count, and
 * travel_spark_list builds any slice of them from the index alone.
 */
#include "render/detail/cine/elements/travel_sparks.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"

namespace render::cine::elements {

SparkRange spark_range(std::size_t points, std::uint32_t requested) {
  // 100 points for 40 sparks give a step of 2.5; 100 points for 300 sparks give step 1 and only
  // 100 sparks.
  const double step = requested == 0 ? 1.0 : static_cast<double>(points) / static_cast<double>(requested);
  return {std::max(step, 1.0), std::min<std::size_t>(points, requested)};
}

std::vector<TravelSpark> travel_spark_list(std::span<const std::array<float, 3>> points, double step,
                                           std::size_t first, std::size_t end) {
  constexpr double kGolden = 0.618034;
  std::vector<TravelSpark> sparks;
  sparks.reserve(end > first ? end - first : 0);
  for (std::size_t i = first; i < end; ++i) {
    const double at = std::floor(static_cast<double>(i) * step);
    // A range with sparks in it needs at least one point, because the clamp uses the last index.
    const auto j = std::min<std::uint64_t>(base::saturate_cast<std::uint64_t>(at), points.size() - 1);
    const double spread = static_cast<double>(i) * kGolden;
    sparks.push_back({{}, static_cast<float>(spread - std::floor(spread)), points[j], 1.0f});
  }
  return sparks;
}

}  // namespace render::cine::elements
