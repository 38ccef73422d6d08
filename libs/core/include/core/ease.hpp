#pragma once
// The easing curve of a stepped move (the camera's moves, an element's
// visibility window). Held as its keyword's position.
#include <cmath>
#include <cstdint>

#include "json/record.hpp"

namespace core::scene {

enum class Ease : std::uint8_t {
  Linear,     // t
  Smooth,     // 3t² − 2t³
  Cinematic,  // 6t⁵ − 15t⁴ + 10t³
  Expo,       // 1 − 2^(−10t), exactly 1 from t = 1 on
};

// The curve `ease` at `x`, where x runs 0 to 1.
inline float eased(Ease ease, float x) {
  switch (ease) {
    case Ease::Linear:
      return x;
    case Ease::Smooth:
      return x * x * (3.0f - 2.0f * x);
    case Ease::Cinematic:
      return x * x * x * (6.0f * x * x - 15.0f * x + 10.0f);
    case Ease::Expo:
      return x >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * x);
  }
  return x;
}

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Ease> =
    json::enumeration<core::scene::Ease>("linear", "smooth", "cinematic", "expo");
