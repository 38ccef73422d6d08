#pragma once
// The point sets of the four strange attractors that attractor-mode emitters
// trace: integrated once per process, then shared read-only.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "core/attractor.hpp"

namespace render::cine::elements {

// One point of the shared particle point pool.
using PoolPoint = std::array<float, 4>;

inline constexpr std::size_t kAttractorPoints = 65'536;

// The set of `kind` integrated from scratch: centred on its mean, its
// farthest point at distance 1, the lorenz butterfly upright (its height
// second). Each point is (x, y, z, 0).
std::vector<PoolPoint> attractor_points(core::visuals::Attractor kind);

// The set of `kind` from the process-wide table; the first caller computes
// all four while any other waits.
std::span<const PoolPoint> attractor_table(core::visuals::Attractor kind);

}  // namespace render::cine::elements
