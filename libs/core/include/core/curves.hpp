#pragma once
// The fade shapes and the rounding every schedule of the stage logic shares.
// Constant time, no allocation.
#include <cmath>

#include "core/ease.hpp"

namespace core {

// `x` limited to 0..1; not a number counts as 0.
inline float unit_clamp(float x) { return std::fmin(std::fmax(x, 0.0f), 1.0f); }

// 3c² − 2c³ of c = `x` limited to 0..1 (not a number counts as 0).
inline float smooth(float x) { return scene::eased(scene::Ease::Smooth, unit_clamp(x)); }

// 6c⁵ − 15c⁴ + 10c³ of c = `x` limited to 0..1 (not a number counts as 0).
inline float smoother(float x) { return scene::eased(scene::Ease::Cinematic, unit_clamp(x)); }

// A fade in and out: the smaller of `smooth(rise)` and `smooth(fall)`, or
// the rise alone when `fall` is not a number.
inline float rise_fall(float rise, float fall) {
  const float in = smooth(rise);
  return std::isnan(fall) ? in : std::fmin(in, smooth(fall));
}

// The nearest whole number, halves away from zero (2.5 gives 3, −2.5 gives
// −3); unlike floor(x + 0.5) exact for the float just below a half.
inline float rounded(float x) { return std::round(x); }

}  // namespace core
