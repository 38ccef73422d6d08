#pragma once
// What several of the vision tests start from: a clock reading well after its
// epoch, one confident face in the middle of the picture, and the whole picture.
#include <chrono>

#include "player/look/look.hpp"
#include "vision/face/face.hpp"

namespace vision::testing {

inline const std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
inline constexpr face::Face kFace{0.5f, 0.5f, 0.1f, 0.2f, 0.9f};
inline constexpr player::look::Window kWhole{0, 0, 1, 1};

}  // namespace vision::testing
