// The processor's copy of the head rig.
#include "render/detail/cine/prep/rig_point.hpp"

#include <algorithm>
#include <cmath>

namespace render::cine::prep {
namespace {

namespace math = frame::math;
using math::Vec3;

// Moves a point with the head rig stored in an element row: it undoes the row's matrix, turns the
// point about the pivot around y, x and z in that order, then scales it and offsets it by the
// centre.
float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

Vec3 turned(Vec3 v, Vec3 axis, float angle) { return math::apply(math::columns(math::axis_angle(axis, angle)), v); }

}  // namespace

float rig_weight(const ElemU& row, Vec3 p) {
  const Vec3 d = p - Vec3{row.f[0], row.f[1], row.f[2]};
  const float along = math::dot(d, math::normalize_or({0.0f, 1.0f, row.i[2]}, {0.0f, 1.0f, 0.0f}));
  const float side = 1.0f - smoothstep(row.i[0], row.i[1], std::abs(d.x));
  const float low = row.g[2], high = row.g[3];
  // Above high, the weight narrows to the side falloff until the second ramp restores it at every
  // x.
  return smoothstep(low, high, along) * std::max(smoothstep(high, high + (high - low), along), side);
}

Vec3 rig_point(const ElemU& row, Vec3 centre, float scale, Vec3 point, Vec3 reference) {
  Vec3 p = math::transform_point(math::inverse(row.m), point);
  if (row.f[3] >= 0.5f) {
    // Weighed at the reference, so points that share one turn rigidly together.
    const float w = rig_weight(row, (reference - centre) * (1.0f / scale));
    const Vec3 pivot{row.f[0], row.f[1], row.f[2]};
    Vec3 v = turned(p - pivot, {0.0f, 1.0f, 0.0f}, row.g[0] * w);
    v = turned(v, {1.0f, 0.0f, 0.0f}, -row.g[1] * w);
    v = turned(v, {0.0f, 0.0f, 1.0f}, row.n[0] * w);
    p = pivot + v + Vec3{0.0f, 0.0f, row.n[1] * w};
  }
  return centre + p * scale;
}

}  // namespace render::cine::prep
