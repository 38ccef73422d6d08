#include "vision/pose/euro.hpp"

#include <algorithm>

namespace vision::pose {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kOneHzTerm = 0.15915494f;  // 1 / (2 pi): a 1 Hz cut-off
constexpr float kSpeedCoefficient = 0.02f;

}  // namespace

Vec2 Euro::step(Vec2 point, Instant at) {
  const std::optional<Instant> previous = time;
  time = at;
  if (!previous) {
    value = point;
    return value;
  }
  const float dt = std::max(std::chrono::duration<float>(at - *previous).count(), 0.0f);
  if (dt <= 0) return value;
  const float a_d = 1 / (1 + kOneHzTerm / dt);
  derivative = derivative + ((point - value) / dt - derivative) * a_d;
  const float cutoff = kTwoPi * (1 + kSpeedCoefficient * derivative.length());
  const float a = 1 / (1 + (1 / cutoff) / dt);
  value = value + (point - value) * a;
  return value;
}

}  // namespace vision::pose
