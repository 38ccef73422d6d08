#pragma once
// The matrices the element poses are built from: moves, turns and scales
// about a point.
#include "render/detail/frame/math.hpp"

namespace render::cine::elements {

namespace math = frame::math;

// The smallest size an element or a rig frame is scaled to.
inline constexpr float kSmallestSize = 0.000001f;

// (3 − 2y)·y² of y clamped to 0..1.
inline float smoothstep(float y) {
  y = y < 0.0f ? 0.0f : y > 1.0f ? 1.0f : y;
  return (3.0f - 2.0f * y) * y * y;
}

using math::translation;

inline math::Mat4 scaling(math::Vec3 s) {
  math::Mat4 m;
  m.c[0][0] = s.x;
  m.c[1][1] = s.y;
  m.c[2][2] = s.z;
  m.c[3][3] = 1.0f;
  return m;
}

inline math::Mat4 rotation(math::Quat q) { return math::placement({}, q, 1.0f); }

// `m` acting about `point` instead of the origin.
inline math::Mat4 about(math::Vec3 point, const math::Mat4& m) { return translation(point) * m * translation(-point); }

// The turn by `angle` radians about `axis` through `point`; the identity for an axis without length.
inline math::Mat4 turn_about(math::Vec3 point, math::Vec3 axis, float angle) {
  const math::Vec3 unit = math::normalize_or(axis, {});
  if (unit == math::Vec3{}) return math::kIdentity;
  return about(point, rotation(math::axis_angle(unit, angle)));
}

// The matrix with columns x, y, z and translation t.
inline math::Mat4 basis(math::Vec3 x, math::Vec3 y, math::Vec3 z, math::Vec3 t = {}) {
  math::Mat4 m;
  m.c[0] = {x.x, x.y, x.z, 0.0f};
  m.c[1] = {y.x, y.y, y.z, 0.0f};
  m.c[2] = {z.x, z.y, z.z, 0.0f};
  m.c[3] = {t.x, t.y, t.z, 1.0f};
  return m;
}

}  // namespace render::cine::elements
