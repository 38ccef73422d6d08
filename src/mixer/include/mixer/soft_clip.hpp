#pragma once
// The mixer's soft clip: unchanged up to 0.7, then bent smoothly towards 1.0,
// so that a loud mix saturates instead of cracking. A value that is not
// finite gives silence.
#include <cmath>

namespace mixer {

inline float soft_clip(float x) {
  if (!std::isfinite(x)) return 0.0f;
  const float magnitude = std::fabs(x);
  if (magnitude <= 0.7f) return x;
  return std::copysign(std::fmin(0.7f + 0.3f * std::tanh((magnitude - 0.7f) / 0.3f), 1.0f), x);
}

}  // namespace mixer
