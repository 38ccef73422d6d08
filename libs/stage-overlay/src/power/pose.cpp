// Card designs by id, the entrance poses and the star.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "stage_overlay/power.hpp"

namespace stage_overlay::power {
namespace {

constexpr float kExitMs = 160;

// The damped spring the smash lands on: 0 at the start, settling at 1.
float spring(float t) {
  if (t <= 0) return 0;
  const float tau = t / 1000;
  // Overshoots 1 and swings back with shrinking waves. The sine factor is 5.541769 / 11.974498,
  // which makes the motion start from rest.
  return 1 - std::exp(-5.541769f * tau) * (std::cos(11.974498f * tau) + 0.462798f * std::sin(11.974498f * tau));
}

}  // namespace

// Returns null for an unknown id, on which draw() paints nothing.
const Design* design(std::string_view id) {
  for (const Design& d : DESIGNS)
    if (d.id == id) return &d;
  return nullptr;
}

Pose pose(Entry entry, float t, float duration) {
  Pose p;
  float c = 1;
  switch (entry) {
    case Entry::Smash: {
      const float s = spring(t);
      // Before the spring first passes 1 the excess counts double, so the card starts at three
      // times its size; past 1 the swing is softened to 0.6.
      const float k = 1 - s > 0 ? 2.0f : 0.6f;
      // The linear factor ends the swing at exactly 1 after 900 ms.
      c = 1 + std::clamp(1 - t / 900, 0.0f, 1.0f) * k * (1 - s);
      break;
    }
    case Entry::Shake: {
      // The exponential calms the shake early, and the linear factor brings it to zero at 600 ms.
      const float h = std::clamp(1 - t / 600, 0.0f, 1.0f) * std::exp(-t / 160);
      p.shake_x = 0.035f * h * std::sin(0.085f * t);
      p.shake_y = 0.02f * h * std::cos(0.11f * t);
      break;
    }
    case Entry::Flash: p.flash = std::clamp(1 - t / 120, 0.0f, 1.0f); break;
    case Entry::None: break;
  }
  // Shrinks the card in its last 160 ms, whatever the entry: with a duration of 2000, q is 0.5 at
  // 1920 and the scale 0.75 c.
  const float q = std::clamp((t - (duration - kExitMs)) / kExitMs, 0.0f, 1.0f);
  p.scale = (1 - q * q) * c;
  return p;
}

std::vector<draw::Point> burst(float radius) {
  constexpr int kVertices = 28;
  std::vector<draw::Point> points;
  for (int k = 0; k < kVertices; ++k) {
    const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / kVertices;
    // Alternating radii turn the 28 vertices into a star of 14 points.
    const float r = k % 2 == 0 ? radius : 0.74f * radius;
    points.push_back({r * std::sin(angle), -r * std::cos(angle)});  // clockwise from up, y down
  }
  return points;
}

}  // namespace stage_overlay::power
