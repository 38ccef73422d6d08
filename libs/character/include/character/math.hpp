#pragma once
// The character code's own rotation and matrix types, on 32-bit floats with
// every sum in a fixed order, so that posing repeats bit for bit wherever it
// runs. Quaternions are (x, y, z, w), w the scalar part, with Hamilton
// products: p * q applies q first. Matrices are stored column by column and
// multiply column vectors, so mul(a, b) applies b first.
#include <array>

namespace character::math {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 v, float s);
// (a.x * b.x + a.y * b.y) + a.z * b.z.
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
// sqrt((x² + y²) + z²).
float length(Vec3 v);
bool is_finite(Vec3 v);

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const Quat&) const = default;

  static constexpr Quat identity() { return {}; }

  // The unit quaternion of the rotation whose matrix has these columns.
  // Comparisons are strict, so ties take the later branch.
  static Quat from_basis(Vec3 x_axis, Vec3 y_axis, Vec3 z_axis);
  // The shortest rotation turning `from` into `to`; the identity when either
  // is zero or not finite. Opposite directions give a half turn whose w is
  // cos(pi/2) rounded to f32 (-4.371139e-8), not 0.
  static Quat from_to(Vec3 from, Vec3 to);
};

Quat operator*(Quat p, Quat q);
Quat conjugate(Quat q);
// Each component divided by sqrt(((x² + y²) + z²) + w²); the identity when
// that length is not finite or not above 1e-9.
Quat normalise(Quat q);
// q * (v, 0) * conjugate(q).
Vec3 rotate(Quat q, Vec3 v);

struct Mat4 {
  // Column c, row r at index 4c + r.
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool operator==(const Mat4&) const = default;

  float at(int column, int row) const { return m[column * 4 + row]; }
  // The translation, column 3.
  Vec3 translation() const { return {m[12], m[13], m[14]}; }

  // a * b: column j is a.col0 * b[j].x + a.col1 * b[j].y + a.col2 * b[j].z
  // + a.col3 * b[j].w, summed left to right.
  static Mat4 mul(const Mat4& a, const Mat4& b);
  // The rigid matrix that rotates by the unit quaternion q, then moves by t.
  static Mat4 from_rt(Quat q, Vec3 t);
  // from_basis of the first three entries of columns 0, 1 and 2.
  static Quat rotation(const Mat4& m);
  // The inverse of a rigid matrix: the rotation transposed and the
  // translation -(Rᵀ t).
  static Mat4 rigid_inverse(const Mat4& m);
  // m · p: the first three columns times p, plus column 3.
  static Vec3 transform_point(const Mat4& m, Vec3 p);
};

}  // namespace character::math
