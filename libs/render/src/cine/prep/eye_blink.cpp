/*
 * Computes how far the eyelids are closed at a given time, purely from the look, its seed and the
 * times passed in, with no state kept between frames. Blinks come from a slotted schedule, from
 * large gaze shifts and from the end of a camera lock. Each one runs through the same close, hold
 * and open curve, and the largest closure wins, so overlapping blinks merge instead of adding up.
 */
#include "render/detail/cine/prep/eye_blink.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/numeric.hpp"

namespace render::cine::prep {
namespace {

float unclamped_smoothstep(float a) { return a * a * (3.0f - 2.0f * a); }

float blink_speed(const core::eyes::EyesLook& look) { return std::clamp(look.blink_speed, 0.2f, 5.0f); }

std::uint64_t key_of(std::int64_t index) { return static_cast<std::uint64_t>(index); }

// The key of an event time: its frame number at 60 per second.
std::uint64_t frame_key(float time) { return key_of(base::saturate_cast<std::int64_t>(std::trunc(time * 60.0f))); }

}  // namespace

std::array<std::uint64_t, 2> slot_keys(float x) {
  const auto k = key_of(base::saturate_cast<std::int64_t>(std::floor(x)));
  return {k - 1, k};  // unsigned: the slot before the lowest wraps instead of overflowing
}

float hash01(std::uint64_t seed, std::uint64_t salt, std::uint64_t key) {
  std::uint64_t x = ((seed + salt) * 0xbf58476d1ce4e5b9ull) ^ (key * 0x9e3779b97f4a7c15ull);
  x ^= x >> 31;
  x *= 0x94d049bb133111ebull;
  // The top 24 bits times 2^-24 fit a float exactly, so the result stays below 1.
  return static_cast<float>(x >> 40) * 0x1p-24f;
}

float blink_shape(const core::eyes::EyesLook& look, float x) {
  const float s = blink_speed(look);
  const float close = 0.1f / s, hold = 0.03f / s, open = 0.18f / s;
  // The negated test also turns a NaN time into an open eye. At speed 1 a blink lasts 0.1 + 0.03 +
  // 0.18 = 0.31 s.
  if (!(x > 0.0f) || x >= close + hold + open) return 0.0f;
  if (x < close) return unclamped_smoothstep(x / close);
  if (x < close + hold) return 1.0f;
  return 1.0f - unclamped_smoothstep((x - close - hold) / open);
}

float eye_blink_at(const core::eyes::EyesLook& look, const GazeShift& shift, bool locked, float t, float lock_time) {
  if (!look.blink) return 0.0f;
  float closure = 0.0f;
  // std::max keeps the first argument when the second is NaN.
  const auto candidate = [&](float x) { closure = std::max(closure, blink_shape(look, x)); };
  if (look.blink_rate > 0.0f) {
    const float period = 60.0f / std::clamp(look.blink_rate, 1.0f, 60.0f);
    // Just over the 0.31 s length of a blink at the same speed, so the second starts once the
    // first has ended.
    const float second = 0.32f / blink_speed(look);
    for (const std::uint64_t j : slot_keys(t / period)) {
      const float start = (slot_time(j) + 0.2f + 0.6f * hash01(look.seed, 51, j)) * period;
      candidate(t - start);
      if (look.double_blink > hash01(look.seed, 52, j)) candidate(t - start - second);
    }
  }
  // Keying on the shift's start time gives the same answer on every frame of that shift.
  if (shift.shifted && shift.size > 12.0f && hash01(look.seed, 61, frame_key(shift.time)) < 0.7f)
    candidate(t - shift.time);
  if (locked && hash01(look.seed, 81, frame_key(lock_time)) < look.lock_blink) candidate(t - (lock_time - 0.03f));
  return closure;
}

}  // namespace render::cine::prep
