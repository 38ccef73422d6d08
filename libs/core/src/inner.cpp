// The inner rays' level and colour cycle, and the burst ramp of the inner light.
#include "core/inner.hpp"

#include <cmath>
#include <cstdint>

#include "base/numeric.hpp"
#include "core/curves.hpp"

namespace core::inner {

std::vector<std::uint64_t> colors() { return {1}; }

float smooth(float x) { return core::smooth(x); }

float InnerRays::level(const features::MusicFrame& music) const {
  return std::fmax(0.0f, floor + band_gain * visuals::level(band, music) + kick_gain * unit_clamp(music.kick));
}

ColorStep InnerRays::color_at(float beat) const {
  if (colors.empty()) return {};
  const float x = std::fmax(beat, 0.0f) / std::fmax(color_beats, 0.125f);
  const float whole = std::floor(x);
  // The step number modulo the list length, taken in 0..n−1 for any signed
  // step (a saturated one included) without forming k − 1.
  const auto n = static_cast<std::int64_t>(colors.size());
  const std::int64_t k = base::saturate_cast<std::int64_t>(whole);
  const std::int64_t at = (k % n + n) % n;
  return {colors[static_cast<std::size_t>((at + n - 1) % n)], colors[static_cast<std::size_t>(at)],
          core::smooth(4.0f * (x - whole))};
}

void BurstRamp::set(float target_level, float seconds) {
  target = unit_clamp(target_level);
  ramp_s = std::fmax(seconds, 0.25f);
}

float BurstRamp::step(float dt) {
  const float span = ramp_s > 0.0f ? ramp_s : 0.9f;
  const float most = std::fmin(std::fmax(dt, 0.0f), 0.25f) / span;
  value += std::fmin(std::fmax(target - value, -most), most);
  return core::smooth(value);
}

}  // namespace core::inner
