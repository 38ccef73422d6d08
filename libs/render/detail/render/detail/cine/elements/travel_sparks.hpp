#pragma once
// The sparks that stream toward a model's shape while the world director
// travels: one record per spark, each aimed at one sampled point of the
// model, with phases spread by the golden ratio.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace render::cine::elements {

// Start (always the origin), phase in [0, 1), target point, 1.
struct TravelSpark {
  std::array<float, 3> start{};
  float phase = 0.0f;
  std::array<float, 3> target{};
  float one = 1.0f;
  friend bool operator==(const TravelSpark&, const TravelSpark&) = default;
};
static_assert(sizeof(TravelSpark) == 32);

// How `requested` sparks share `points` sampled points: every `step`-th
// point (at least 1), for the sparks [0, count), count = min(points, requested).
struct SparkRange {
  double step = 1.0;
  std::size_t count = 0;
};
SparkRange spark_range(std::size_t points, std::uint32_t requested);

// The sparks [first, end) over `points`, which must not be empty.
std::vector<TravelSpark> travel_spark_list(std::span<const std::array<float, 3>> points, double step,
                                           std::size_t first, std::size_t end);

}  // namespace render::cine::elements
