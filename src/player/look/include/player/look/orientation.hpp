#pragma once
// How a camera picture is turned upright: a 2 x 2 matrix of -1, 0 and 1 from
// the quarter turn and the flips. A point of the upright picture at centred
// fractions (u, v), each -0.5..0.5 with v downward, lies in the camera picture
// at centred fractions (u m0 + v m1, u m2 + v m3); the matrix is orthogonal, so
// its transpose maps back.
#include <array>
#include <cstdint>

namespace player::look {

using Orientation = std::array<std::int32_t, 4>;  // m0, m1 (first row), m2, m3 (second row)

// Any rotation other than 90, 180 or 270 is no turn.
constexpr Orientation orientation(std::uint16_t rotation, bool flip_h, bool flip_v) {
  Orientation m;
  switch (rotation) {
    case 90: m = {0, 1, -1, 0}; break;
    case 180: m = {-1, 0, 0, -1}; break;
    case 270: m = {0, -1, 1, 0}; break;
    default: m = {1, 0, 0, 1}; break;
  }
  if (flip_h) m[0] = -m[0], m[2] = -m[2];
  if (flip_v) m[1] = -m[1], m[3] = -m[3];
  return m;
}

// True for a quarter turn: the upright picture's width is the camera's height.
constexpr bool turns_sideways(const Orientation& m) { return m[0] == 0; }

}  // namespace player::look
