#pragma once
// The easing curve of a stepped move (the camera's moves, an element's
// visibility window). Held as its keyword's position.
#include <cstdint>

#include "json/record.hpp"

namespace show_core::scene {

enum class Ease : std::uint8_t {
  Linear,     // t
  Smooth,     // 3t² − 2t³
  Cinematic,  // 6t⁵ − 15t⁴ + 10t³
  Expo,       // 1 − 2^(−10t), exactly 1 from t = 1 on
};

}  // namespace show_core::scene

template <>
inline constexpr auto json::shape<show_core::scene::Ease> =
    json::enumeration<show_core::scene::Ease>("linear", "smooth", "cinematic", "expo");
