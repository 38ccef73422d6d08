/*
 * Vector, quaternion and matrix arithmetic for building and inverting rigid transforms.
 * Quaternions are ordered x, y, z, w; matrices hold sixteen floats column by column, with the
 * translation at 12 to 14, and at() takes the column first. Rotations become matrices through
 * from_rt and come back through rotation and from_basis. Zero-length or non-finite input to
 * normalise and from_to gives the identity instead of spreading NaN.
 */
#include "character/math.hpp"

#include <cmath>

namespace character::math {
namespace {

// NaN and infinity fail the first test, including a length that overflowed while squaring; zero
// and tiny lengths fail the second.
bool usable_length(float length) { return std::isfinite(length) && length > 1e-9f; }

}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
float dot(Vec3 a, Vec3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec3 v) { return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z); }
bool is_finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Quat operator*(Quat p, Quat q) {
  return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
          p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

Quat conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

Quat normalise(Quat q) {
  const float len = std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
  if (!usable_length(len)) return Quat::identity();
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// The conjugate stands in for the inverse, which holds only for a unit q; any other q also scales
// v by its squared length.
Vec3 rotate(Quat q, Vec3 v) {
  const Quat r = q * Quat{v.x, v.y, v.z, 0} * conjugate(q);
  return {r.x, r.y, r.z};
}

// Takes orthonormal axes and divides by the largest of four candidate components, so s stays well
// away from zero. A half turn about x has the diagonal 1, -1, -1 and trace -1: the second branch
// gets s = 4 and x = 1.
Quat Quat::from_basis(Vec3 x_axis, Vec3 y_axis, Vec3 z_axis) {
  const float m00 = x_axis.x, m11 = y_axis.y, m22 = z_axis.z;
  const float trace = (m00 + m11) + m22;
  Quat q;
  if (trace > 0) {
    const float s = 2 * std::sqrt(trace + 1);
    q = {(y_axis.z - z_axis.y) / s, (z_axis.x - x_axis.z) / s, (x_axis.y - y_axis.x) / s, s / 4};
  } else if (m00 > m11 && m00 > m22) {
    const float s = 2 * std::sqrt(((1 + m00) - m11) - m22);
    q = {s / 4, (x_axis.y + y_axis.x) / s, (x_axis.z + z_axis.x) / s, (y_axis.z - z_axis.y) / s};
  } else if (m11 > m22) {
    const float s = 2 * std::sqrt(((1 + m11) - m00) - m22);
    q = {(y_axis.x + x_axis.y) / s, s / 4, (z_axis.y + y_axis.z) / s, (z_axis.x - x_axis.z) / s};
  } else {
    const float s = 2 * std::sqrt(((1 + m22) - m00) - m11);
    q = {(x_axis.z + z_axis.x) / s, (y_axis.z + z_axis.y) / s, s / 4, (x_axis.y - y_axis.x) / s};
  }
  return normalise(q);
}

Quat Quat::from_to(Vec3 from, Vec3 to) {
  const float from_length = length(from), to_length = length(to);
  if (!usable_length(from_length) || !usable_length(to_length)) return identity();
  const Vec3 a = from * (1 / from_length), b = to * (1 / to_length);
  const float d = dot(a, b);
  // For nearly opposite directions both the cross product and 1 + d vanish, so a half turn about
  // some axis perpendicular to a is used. From +x to -x, a.x is 1 and c becomes (0, -1, 0).
  if (d < -0.999999f) {
    const Vec3 c = std::abs(a.x) < 0.9f ? Vec3{0, a.z, -a.y} : Vec3{a.y, -a.x, 0};
    const float c_length = length(c);
    if (!usable_length(c_length)) return identity();
    return {c.x / c_length, c.y / c_length, c.z / c_length, -4.371139e-8f};
  }
  const Vec3 c = cross(a, b);
  // The cross product with 1 + d points along the half-angle quaternion, so normalising is enough.
  // From +x to +y gives (0, 0, 1, 1), a quarter turn about z.
  return normalise({c.x, c.y, c.z, 1 + d});
}

// The product applies b first and then a, so a parent's matrix goes on the left.
Mat4 Mat4::mul(const Mat4& a, const Mat4& b) {
  // Plain pointers rather than at(): the same sums, but every character pose
  // runs through here, and unoptimised test builds pay for each call.
  Mat4 out;
  const float* pa = a.m.data();
  const float* pb = b.m.data();
  float* po = out.m.data();
  for (int j = 0; j < 4; ++j) {
    const float* column = pb + j * 4;
    for (int r = 0; r < 4; ++r)
      po[j * 4 + r] = ((pa[r] * column[0] + pa[4 + r] * column[1]) + pa[8 + r] * column[2]) + pa[12 + r] * column[3];
  }
  return out;
}

// Needs a unit q, since nothing here normalises it.
Mat4 Mat4::from_rt(Quat q, Vec3 t) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  return {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,  //
           2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,  //
           2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,  //
           t.x, t.y, t.z, 1}};
}

Quat Mat4::rotation(const Mat4& m) {
  return Quat::from_basis({m.at(0, 0), m.at(0, 1), m.at(0, 2)}, {m.at(1, 0), m.at(1, 1), m.at(1, 2)},
                          {m.at(2, 0), m.at(2, 1), m.at(2, 2)});
}

// Valid for rotation plus translation only: the 3x3 part is transposed, not inverted, so scale
// would come out wrong.
Mat4 Mat4::rigid_inverse(const Mat4& m) {
  Mat4 inverse;
  const Vec3 t = m.translation();
  for (int k = 0; k < 3; ++k) {
    for (int r = 0; r < 3; ++r) inverse.m[k * 4 + r] = m.at(r, k);
    inverse.m[k * 4 + 3] = 0;
  }
  // The old translation has to pass through the transposed rotation before it is negated.
  for (int k = 0; k < 3; ++k) inverse.m[12 + k] = -((m.at(k, 0) * t.x + m.at(k, 1) * t.y) + m.at(k, 2) * t.z);
  inverse.m[15] = 1;
  return inverse;
}

Vec3 Mat4::transform_point(const Mat4& m, Vec3 p) {
  const auto row = [&](int r) { return ((m.at(0, r) * p.x + m.at(1, r) * p.y) + m.at(2, r) * p.z) + m.at(3, r); };
  return {row(0), row(1), row(2)};
}

}  // namespace character::math
