// Quaternion and matrix helpers of the classic frame.
#include "render/frame/math.hpp"

namespace render::frame::math {
Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat axis_angle(Vec3 axis, float angle) {
  const float s = std::sin(angle * 0.5f);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

Quat from_degrees(const std::array<float, 3>& xyz) {
  return axis_angle({0, 1, 0}, xyz[1] * kRadiansPerDegree) * axis_angle({1, 0, 0}, xyz[0] * kRadiansPerDegree) *
         axis_angle({0, 0, 1}, xyz[2] * kRadiansPerDegree);
}

Mat4 perspective(float fov_y, float aspect, float near, float far) {
  const float f = 1.0f / std::tan(0.5f * fov_y);
  const float r = far / (near - far);
  Mat4 m;
  m.c[0] = {f / aspect, 0, 0, 0};
  m.c[1] = {0, f, 0, 0};
  m.c[2] = {0, 0, r, -1};
  m.c[3] = {0, 0, r * near, 0};
  return m;
}

Mat4 look_to(Vec3 eye, Vec3 dir, Vec3 up) {
  const Vec3 f = normalize_or(dir, {0, 0, -1});
  const Vec3 s = normalize_or(cross(f, up), {1, 0, 0});
  const Vec3 u = cross(s, f);
  Mat4 m;
  m.c[0] = {s.x, u.x, -f.x, 0};
  m.c[1] = {s.y, u.y, -f.y, 0};
  m.c[2] = {s.z, u.z, -f.z, 0};
  m.c[3] = {-dot(eye, s), -dot(eye, u), dot(eye, f), 1};
  return m;
}

}  // namespace render::frame::math
