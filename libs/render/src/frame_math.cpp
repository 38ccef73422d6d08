// Quaternion and matrix helpers of the classic frame.
#include "render/frame/math.hpp"

namespace render::frame::math {
// Hamilton product: rotating by a * b applies b first and then a, so swapping the operands changes
// the result.
Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expects axis at unit length, because it is used as given and any other length scales the
// quaternion's vector part. The half angle belongs to the quaternion form: 180 degrees about y
// gives (0, 1, 0) with w close to 0.
Quat axis_angle(Vec3 axis, float angle) {
  const float s = std::sin(angle * 0.5f);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

// The input stays in x, y, z order, but the product turns about z first, then x, then y.
Quat from_degrees(const std::array<float, 3>& xyz) {
  return axis_angle({0, 1, 0}, xyz[1] * kRadiansPerDegree) * axis_angle({1, 0, 0}, xyz[0] * kRadiansPerDegree) *
         axis_angle({0, 0, 1}, xyz[2] * kRadiansPerDegree);
}

// Right-handed projection with depth from 0 to 1 and fov_y in radians. With near 1 and far 3, r is
// -1.5: view z -1 gives clip depth 0, and view z -3 gives 3 over a w of 3, so 1.
Mat4 perspective(float fov_y, float aspect, float near, float far) {
  const float f = 1.0f / std::tan(0.5f * fov_y);
  const float r = far / (near - far);
  Mat4 m;
  m.c[0] = {f / aspect, 0, 0, 0};
  m.c[1] = {0, f, 0, 0};
  // The -1 copies the negated view z into clip w, which drives the perspective divide.
  m.c[2] = {0, 0, r, -1};
  m.c[3] = {0, 0, r * near, 0};
  return m;
}

Mat4 look_to(Vec3 eye, Vec3 dir, Vec3 up) {
  const Vec3 f = normalize_or(dir, {0, 0, -1});
  // An up vector parallel to f makes this cross product zero, hence the x axis as the fallback.
  const Vec3 s = normalize_or(cross(f, up), {1, 0, 0});
  const Vec3 u = cross(s, f);
  Mat4 m;
  m.c[0] = {s.x, u.x, -f.x, 0};
  m.c[1] = {s.y, u.y, -f.y, 0};
  m.c[2] = {s.z, u.z, -f.z, 0};
  // These dot products move the eye itself to the view origin.
  m.c[3] = {-dot(eye, s), -dot(eye, u), dot(eye, f), 1};
  return m;
}

Mat4 inverse(const Mat4& m) {
  // Cofactors from the 2 x 2 minors of the top and bottom row pairs, in
  // double precision: a camera's far-to-near ratio would cost float digits.
  auto at = [&m](int row, int col) { return static_cast<double>(m.c[col][row]); };
  const double s0 = at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1);
  const double s1 = at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2);
  const double s2 = at(0, 0) * at(1, 3) - at(1, 0) * at(0, 3);
  const double s3 = at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2);
  const double s4 = at(0, 1) * at(1, 3) - at(1, 1) * at(0, 3);
  const double s5 = at(0, 2) * at(1, 3) - at(1, 2) * at(0, 3);
  const double c5 = at(2, 2) * at(3, 3) - at(3, 2) * at(2, 3);
  const double c4 = at(2, 1) * at(3, 3) - at(3, 1) * at(2, 3);
  const double c3 = at(2, 1) * at(3, 2) - at(3, 1) * at(2, 2);
  const double c2 = at(2, 0) * at(3, 3) - at(3, 0) * at(2, 3);
  const double c1 = at(2, 0) * at(3, 2) - at(3, 0) * at(2, 2);
  const double c0 = at(2, 0) * at(3, 1) - at(3, 0) * at(2, 1);
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  Mat4 out;
  // A singular matrix, or one holding NaN or infinity, yields a default-constructed Mat4 instead
  // of a division by a useless determinant.
  if (det == 0.0 || !std::isfinite(det)) return out;
  const double k = 1.0 / det;
  const double rows[4][4] = {
      {(at(1, 1) * c5 - at(1, 2) * c4 + at(1, 3) * c3), (-at(0, 1) * c5 + at(0, 2) * c4 - at(0, 3) * c3),
       (at(3, 1) * s5 - at(3, 2) * s4 + at(3, 3) * s3), (-at(2, 1) * s5 + at(2, 2) * s4 - at(2, 3) * s3)},
      {(-at(1, 0) * c5 + at(1, 2) * c2 - at(1, 3) * c1), (at(0, 0) * c5 - at(0, 2) * c2 + at(0, 3) * c1),
       (-at(3, 0) * s5 + at(3, 2) * s2 - at(3, 3) * s1), (at(2, 0) * s5 - at(2, 2) * s2 + at(2, 3) * s1)},
      {(at(1, 0) * c4 - at(1, 1) * c2 + at(1, 3) * c0), (-at(0, 0) * c4 + at(0, 1) * c2 - at(0, 3) * c0),
       (at(3, 0) * s4 - at(3, 1) * s2 + at(3, 3) * s0), (-at(2, 0) * s4 + at(2, 1) * s2 - at(2, 3) * s0)},
      {(-at(1, 0) * c3 + at(1, 1) * c1 - at(1, 2) * c0), (at(0, 0) * c3 - at(0, 1) * c1 + at(0, 2) * c0),
       (-at(3, 0) * s3 + at(3, 1) * s1 - at(3, 2) * s0), (at(2, 0) * s3 - at(2, 1) * s1 + at(2, 2) * s0)},
  };
  // Narrowing to float comes last, after the scaling by 1 / det.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) out.c[col][row] = static_cast<float>(rows[row][col] * k);
  return out;
}

}  // namespace render::frame::math
