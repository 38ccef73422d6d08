/*
 * Smooths the loudness of sample blocks and publishes it, with its time, in atomics that event
 * code reads without the lock.
 */
#include "stagelink/level.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "show/clock_ms.hpp"
#include "show/feed.hpp"

namespace stagelink {
namespace {

constexpr float kFullScaleRms = 0.35F;
constexpr float kRise = 0.5F;
constexpr float kFall = 0.05F;

float block_level(std::span<const float> samples) {
  float sum = 0.0F;
  for (const float sample : samples) sum += sample * sample;
  const float rms = std::sqrt(sum / static_cast<float>(samples.size()));
  if (!std::isfinite(rms)) return 0.0F;
  return std::min(rms / kFullScaleRms, 1.0F);
}

}  // namespace

void meter_level(show::Feed& show, std::span<const float> samples) {
  const float stored = show.level.with([&samples](float& old) {
    if (samples.empty()) return old;
    const float level = block_level(samples);
    // Rises fast and falls slowly: from 0.2 towards 0.6 gives 0.4, then one silent block gives
    // 0.38.
    old += (level - old) * (level > old ? kRise : kFall);
    return old;
  });
  show.level_bits.store(std::bit_cast<std::uint32_t>(stored), std::memory_order_release);
  // Plus one keeps 0 free for "never metered".
  show.level_at.store(show::clock_ms::now() + 1, std::memory_order_release);
}

}  // namespace stagelink
