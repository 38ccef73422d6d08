#pragma once
// The One-Euro filter of one 2-D point: little smoothing while the point moves
// fast, much while it rests, so a still hand stays still and a waving one
// does not lag (minimum cut-off 1 Hz, speed coefficient 0.02, derivative
// cut-off 1 Hz).
#include <chrono>
#include <cmath>
#include <optional>

namespace vision::pose {

using Instant = std::chrono::steady_clock::time_point;

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
  friend Vec2 operator/(Vec2 a, float k) { return {a.x / k, a.y / k}; }
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Euro {
  Vec2 value;       // the filtered position
  Vec2 derivative;  // its filtered rate of change, units per second
  std::optional<Instant> time;  // of the last step

  // The first step takes the point as it is; a step at a time not after the
  // previous one changes nothing but the remembered time.
  Vec2 step(Vec2 point, Instant at);
};

}  // namespace vision::pose
