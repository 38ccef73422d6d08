/*
 * Returns gtest assertion results, so that EXPECT_TRUE prints the first differing matrix entry, or
 * both values whole, when a comparison fails.
 */
#pragma once
// Closeness of matrices, points and turns, naming what differs when they are not close.
#include <gtest/gtest.h>

#include <cmath>

#include "character/math.hpp"

namespace character_test {

inline ::testing::AssertionResult near(const character::math::Mat4& a, const character::math::Mat4& b,
                                       float tolerance = 1e-5f) {
  // Asking for "within tolerance" and negating it makes a NaN entry fail, since a comparison with
  // NaN is false.
  for (int i = 0; i < 16; ++i)
    if (!(std::abs(a.m[i] - b.m[i]) <= tolerance))
      return ::testing::AssertionFailure() << "entry " << i << ": " << a.m[i] << " vs " << b.m[i];
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(character::math::Vec3 a, character::math::Vec3 b, float tolerance = 1e-5f) {
  if (character::math::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// The same turn: q and -q turn alike.
inline ::testing::AssertionResult same_turn(character::math::Quat a, character::math::Quat b, float tolerance = 1e-5f) {
  // For unit quaternions this is the cosine of half the angle between the turns, and abs drops the
  // sign. The default tolerance of 1e-5 therefore lets turns differ by about 0.009 radians, half a
  // degree.
  const float d = std::abs(((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w);
  if (std::abs(d - 1) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                       << ", " << b.y << ", " << b.z << ", " << b.w << "), dot " << d;
}

}  // namespace character_test
