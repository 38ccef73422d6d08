#pragma once
// What a playing pack shows at one instant: the camera move and the colour
// grade. Pure and allocation-free, for the compose thread every frame.
#include <cstdint>

#include "player/roomfx/pack.hpp"

namespace player::roomfx {

struct FrameState {
  Cam camera;   // 0, 0, 1 without a camera move
  Grade grade;  // target None when no grade shows
};

// `t`: milliseconds since the effect began.
FrameState frame(const Pack& pack, std::uint64_t t);

}  // namespace player::roomfx
