#pragma once
// The 32-bit float vectors, rotations and matrices of the classic frame. All
// arithmetic stays in float32: the camera and the instance tables are fixed
// in that precision.
#include <array>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace render::frame::math {

// Degrees to radians, as the scene documents' angles are turned.
inline constexpr float kRadiansPerDegree = 0.017453292f;
inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Smoothstep of `y` held to 0..1.
inline float smooth(float y) {
  y = std::clamp(y, 0.0f, 1.0f);
  return (3.0f - 2.0f * y) * y * y;
}

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// White, as a linear colour.
inline constexpr Vec3 kWhite{1.0f, 1.0f, 1.0f};

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
constexpr Vec3 vec3(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

// `a` scaled to unit length, or `fallback` when its inverse length is not a
// finite positive number (a zero, huge or NaN vector).
// `v` with a fourth component, as the GPU rows take it.
constexpr std::array<float, 4> with_w(Vec3 v, float w) { return {v.x, v.y, v.z, w}; }

inline Vec3 normalize_or(Vec3 a, Vec3 fallback) {
  const float inverse = 1.0f / length(a);
  return std::isfinite(inverse) && inverse > 0.0f ? a * inverse : fallback;
}

// A unit quaternion; the identity by default.
struct Quat {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
  friend bool operator==(const Quat&, const Quat&) = default;
};

constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// `q` scaled to unit length; the identity when its length is not finite or
// not above 1e-9.
Quat normalize(Quat q);
// The spherical interpolation from `a` to `b` by `t` along the shorter arc
// (`b` is negated when the two point apart); nearly equal rotations blend
// linearly and are normalised instead.
Quat slerp(Quat a, Quat b, float t);

Quat operator*(Quat a, Quat b);
constexpr Quat conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }
// `v` turned by the unit quaternion `q`.
inline Vec3 rotate(Quat q, Vec3 v) {
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t = cross(u, v) * 2.0f;
  return v + t * q.w + cross(u, t);
}
// The shortest rotation turning the direction `from` into `to`: the identity
// when either has no usable length or when they are equal within float
// precision, a half turn about an axis across `from` when they are opposite.
Quat from_to(Vec3 from, Vec3 to);
// The rotation by `angle` radians about the unit axis `axis`.
Quat axis_angle(Vec3 axis, float angle);
// Ry(y) · Rx(x) · Rz(z) from angles in degrees: about Y, then X, then Z, intrinsic.
Quat from_degrees(const std::array<float, 3>& xyz);

// The three columns of the rotation matrix of `q`.
inline std::array<Vec3, 3> columns(Quat q) {
  const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
  const float xx = q.x * x2, xy = q.x * y2, xz = q.x * z2;
  const float yy = q.y * y2, yz = q.y * z2, zz = q.z * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  return {Vec3{1.0f - (yy + zz), xy + wz, xz - wy}, Vec3{xy - wz, 1.0f - (xx + zz), yz + wx},
          Vec3{xz + wy, yz - wx, 1.0f - (xx + yy)}};
}

// A 4 x 4 matrix as four columns.
struct Mat4 {
  std::array<std::array<float, 4>, 4> c{};
};

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 out;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.c[k][row] * b.c[col][k];
      out.c[col][row] = sum;
    }
  return out;
}

inline constexpr Mat4 kIdentity{{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}};

// The matrix of 16 floats written column by column.
Mat4 from_columns(const std::array<float, 16>& m);
// Translation · rotation · per-axis scale.
Mat4 compose(Vec3 translation, Quat rotation, Vec3 scale);
// The translation, rotation and per-axis scale of an affine `m`: the scale
// is the length of each of the first three columns (x negated when the
// matrix mirrors), the rotation that of the columns divided by their scale.
struct Decomposed {
  Vec3 translation;
  Quat rotation;
  Vec3 scale;
};
Decomposed decompose(const Mat4& m);
// The xyz of m · (p, 1) and of m · (d, 0).
Vec3 transform_point(const Mat4& m, Vec3 p);
Vec3 transform_vector(const Mat4& m, Vec3 d);
// The inverse transpose of the upper-left 3 x 3 of `m`, as the three columns
// that turn normals; a singular matrix gives non-finite columns.
std::array<Vec3, 3> normal_matrix(const Mat4& m);
inline Vec3 apply(const std::array<Vec3, 3>& columns, Vec3 v) {
  return columns[0] * v.x + columns[1] * v.y + columns[2] * v.z;
}

// Right-handed perspective onto a 0..1 depth range.
Mat4 perspective(float fov_y, float aspect, float near, float far);
// Right-handed view from `eye` along the unit direction `dir` with `up` above.
Mat4 look_to(Vec3 eye, Vec3 dir, Vec3 up);
// The inverse of `m`; all zero when `m` is singular.
Mat4 inverse(const Mat4& m);

// Translation · rotation · uniform scale.
// A move by `t`.
inline Mat4 translation(Vec3 t) {
  Mat4 m = kIdentity;
  m.c[3] = {t.x, t.y, t.z, 1.0f};
  return m;
}

inline Mat4 placement(Vec3 position, Quat rotation, float scale) {
  const auto axes = columns(rotation);
  Mat4 m;
  for (int i = 0; i < 3; ++i) {
    const Vec3 a = axes[i] * scale;
    m.c[i] = {a.x, a.y, a.z, 0};
  }
  m.c[3] = {position.x, position.y, position.z, 1};
  return m;
}

// `parent` · placement(position, rotation, scale) for an affine `parent`
// (bottom row 0, 0, 0, 1), without the products of that row.
inline Mat4 place_within(const Mat4& parent, Vec3 position, Quat rotation, float scale) {
  const auto axes = columns(rotation);
  auto apply = [&parent](Vec3 v, float w) {
    std::array<float, 4> out{};
    for (int row = 0; row < 3; ++row)
      out[row] = parent.c[0][row] * v.x + parent.c[1][row] * v.y + parent.c[2][row] * v.z + parent.c[3][row] * w;
    out[3] = w;
    return out;
  };
  Mat4 m;
  for (int i = 0; i < 3; ++i) m.c[i] = apply(axes[i] * scale, 0.0f);
  m.c[3] = apply(position, 1.0f);
  return m;
}

}  // namespace render::frame::math
