#pragma once
// The music drives a world follows smoothly from frame to frame, snapping to
// the new level after a jump back in time or a gap of a quarter second.
#include <algorithm>
#include <cmath>
#include <limits>

namespace render::cine::worlds {

class DriveSmoother {
 public:
  // The share of the way each drive moves this frame.
  float step(float time) {
    const float dt = time - last_;
    last_ = time;
    return dt >= 0.0f && dt < 0.25f ? 1.0f - std::exp(dt / -0.45f) : 1.0f;
  }

 private:
  float last_ = -std::numeric_limits<float>::infinity();  // the first frame snaps
};

inline void follow(float& drive, float level, float share) { drive += share * (std::clamp(level, 0.0f, 1.0f) - drive); }

}  // namespace render::cine::worlds
