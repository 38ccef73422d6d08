// Quaternion and matrix helpers of the classic frame.
#include "render/detail/frame/math.hpp"

namespace render::frame::math {
// The Hamilton product: a * b rotates by b first and then by a, so the order of factors matters to
// the callers.
Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat normalize(Quat q) {
  const float length = std::sqrt(dot(q, q));
  // A length that is tiny, infinite or not a number gives the default quaternion instead of a
  // division that would spread bad values.
  if (!std::isfinite(length) || !(length > 1e-9f)) return {};
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quat slerp(Quat a, Quat b, float t) {
  float d = dot(a, b);
  // A quaternion and its negation are the same rotation, so flipping b makes the blend take the
  // shorter way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal inputs the sine below approaches zero, so a normalized linear blend is used.
  // The branch also catches a dot product rounded above 1, which acos cannot take.
  if (d > 1.0f - 0x1p-23f) {
    const float u = 1.0f - t;
    return normalize({a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t});
  }
  const float theta = std::acos(d);
  const float sine = std::sin(theta);
  // The weights assume unit inputs. With 90 degrees between them and t = 0.5, both are about
  // 0.707.
  const float wa = std::sin((1.0f - t) * theta) / sine, wb = std::sin(t * theta) / sine;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat from_to(Vec3 from, Vec3 to) {
  const Vec3 a = normalize_or(from, {}), b = normalize_or(to, {});
  // A vector without a usable direction gives the default quaternion.
  if (a == Vec3{} || b == Vec3{}) return {};
  const float d = dot(a, b);
  // For opposite vectors the cross product vanishes, so this makes a half turn about some
  // perpendicular axis. The choice by a.x keeps that axis from being too short: for a = (0, 1, 0)
  // it is (0, 0, -1).
  if (d < -0.999999f) {
    const Vec3 across = std::abs(a.x) < 0.9f ? Vec3{0.0f, a.z, -a.y} : Vec3{a.y, -a.x, 0.0f};
    const Vec3 axis = normalize_or(across, {});
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  const Vec3 c = cross(a, b);
  // Normalizing the cross product with 1 + d halves the angle without trigonometry: at 90 degrees
  // the axis length and w are both 1, and become 0.707 each.
  return normalize({c.x, c.y, c.z, 1.0f + d});
}

Mat4 from_columns(const std::array<float, 16>& m) {
  Mat4 out;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) out.c[col][row] = m[col * 4 + row];
  return out;
}

// Scaling the rotated axes makes a point undergo scale first, then rotation, then translation.
Mat4 compose(Vec3 translation, Quat rotation, Vec3 scale) {
  const auto axes = columns(rotation);
  const std::array<float, 3> by{scale.x, scale.y, scale.z};
  Mat4 m;
  for (int i = 0; i < 3; ++i) {
    const Vec3 a = axes[i] * by[i];
    m.c[i] = {a.x, a.y, a.z, 0};
  }
  m.c[3] = {translation.x, translation.y, translation.z, 1};
  return m;
}

namespace {

Vec3 column3(const Mat4& m, int i) { return {m.c[i][0], m.c[i][1], m.c[i][2]}; }

float determinant3(Vec3 a, Vec3 b, Vec3 c) { return dot(a, cross(b, c)); }

// The rotation of an orthonormal matrix given by its columns.
Quat rotation_of(Vec3 x, Vec3 y, Vec3 z) {
  const float trace = x.x + y.y + z.z;
  // Each branch solves for a component that is large in its case, so the divisor s stays well away
  // from zero. The identity has trace 3, s = 4 and w = 1; a half turn about X has trace -1 and
  // goes to the x branch, with s = 4 and x = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    return {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
  }
  if (x.x > y.y && x.x > z.z) {
    const float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2.0f;
    return {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
  }
  if (y.y > z.z) {
    const float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2.0f;
    return {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
  }
  const float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2.0f;
  return {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
}

}  // namespace

Decomposed decompose(const Mat4& m) {
  const Vec3 x = column3(m, 0), y = column3(m, 1), z = column3(m, 2);
  // A quaternion cannot hold a reflection, so a mirrored matrix gets its negative sign on the x
  // scale. A scale of (1, -2, 1) comes back as (-1, 2, 1) with a rotation to match, not as it was
  // given.
  const float sign = determinant3(x, y, z) < 0.0f ? -1.0f : 1.0f;
  const Vec3 scale{length(x) * sign, length(y), length(z)};
  // Each axis is divided by its length, so no column may be zero; shear has no place in the
  // result.
  return {column3(m, 3), rotation_of(x * (1.0f / scale.x), y * (1.0f / scale.y), z * (1.0f / scale.z)), scale};
}

Vec3 transform_point(const Mat4& m, Vec3 p) {
  return column3(m, 0) * p.x + column3(m, 1) * p.y + column3(m, 2) * p.z + column3(m, 3);
}

// Leaves out the translation column, since a direction has no position.
Vec3 transform_vector(const Mat4& m, Vec3 d) { return column3(m, 0) * d.x + column3(m, 1) * d.y + column3(m, 2) * d.z; }

std::array<Vec3, 3> normal_matrix(const Mat4& m) {
  // The inverse transpose is the cofactor matrix over the determinant: its
  // columns are the cross products of the other two columns.
  const Vec3 a = column3(m, 0), b = column3(m, 1), c = column3(m, 2);
  // Needs a matrix with a non-zero determinant. For a uniform scale of 2 the cross products are 4
  // long and the determinant is 8, leaving 0.5.
  const float inverse = 1.0f / determinant3(a, b, c);
  return {cross(b, c) * inverse, cross(c, a) * inverse, cross(a, b) * inverse};
}

// The axis must have unit length for the result to be a unit quaternion.
Quat axis_angle(Vec3 axis, float angle) {
  const float s = std::sin(angle * 0.5f);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

// Applies Z first, then X, then Y, because the rightmost factor acts first.
Quat from_degrees(const std::array<float, 3>& xyz) {
  return axis_angle({0, 1, 0}, xyz[1] * kRadiansPerDegree) * axis_angle({1, 0, 0}, xyz[0] * kRadiansPerDegree) *
         axis_angle({0, 0, 1}, xyz[2] * kRadiansPerDegree);
}

Mat4 perspective(float fov_y, float aspect, float near, float far) {
  const float f = 1.0f / std::tan(0.5f * fov_y);
  // Depth runs from 0 to 1: a point at z = -near gets depth 0, and at z = -far both depth and w
  // equal far, giving 1.
  const float r = far / (near - far);
  Mat4 m;
  m.c[0] = {f / aspect, 0, 0, 0};
  m.c[1] = {0, f, 0, 0};
  m.c[2] = {0, 0, r, -1};
  m.c[3] = {0, 0, r * near, 0};
  return m;
}

// The given up only needs to differ in direction from dir, as u is rebuilt perpendicular. The rows
// hold the camera's axes, so the view looks along -Z, and the last column moves the eye to the
// origin.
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
  // A singular or non-finite matrix returns the default Mat4, so callers get no error signal.
  if (det == 0.0 || !std::isfinite(det)) return out;
  const double k = 1.0 / det;
  // Laid out by row for the formula; the loop below transposes it into column storage and narrows
  // to float only after the division.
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
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) out.c[col][row] = static_cast<float>(rows[row][col] * k);
  return out;
}

}  // namespace render::frame::math
