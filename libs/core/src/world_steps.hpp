#pragma once
// What the prism and tunnel frames share: the seeded choice that changes
// every two beats and glides in, and the counts scaled by a world's quality.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/numeric.hpp"
#include "core/curves.hpp"
#include "core/world_scheduler.hpp"

namespace core::worlds {

// One of `choices` options per two-beat step (drawn as `stepped` draws with
// `salt`): the option of the step before, this step's, and the blend between
// them, which reaches the new one after the first half beat.
struct StepChoice {
  std::size_t from = 0;
  std::size_t to = 0;
  float blend = 0.0f;
};

inline StepChoice two_beat_choice(std::uint64_t seed, std::uint64_t salt, std::size_t choices, float beat) {
  const float q = beat / 2.0f;
  const float k = std::floor(q);
  const auto option = [&](float step) {
    const float scaled = std::floor(static_cast<float>(choices) * step_draw(seed, salt, step));
    return std::min(base::saturate_cast<std::size_t>(scaled), choices - 1);
  };
  return {option(k - 1.0f), option(k), smooth(4.0f * (q - k))};
}

// `count` scaled by `quality` (held to 0.25..1, NaN as 0.25), rounded half
// away from zero, then held to `low`..`high`.
inline std::uint32_t quality_count(std::uint32_t count, float quality, std::uint32_t low, std::uint32_t high) {
  const float share = std::fmin(std::fmax(quality, 0.25f), 1.0f);
  return std::clamp(base::saturate_cast<std::uint32_t>(rounded(static_cast<float>(count) * share)), low, high);
}

}  // namespace core::worlds
