// The octahedral normal code: a unit vector folded onto the octahedron
// |x| + |y| + |z| = 1 and stored as two bytes.
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "character/format.hpp"

namespace character::format {
namespace {

// `magnitude` with the sign of `sign`, the sign read from its bit (so -0 is negative).
float with_sign_of(float magnitude, float sign) { return std::copysign(magnitude, sign); }

Vec3 unit_or_up(Vec3 v) {
  const float n = math::length(v);
  if (std::isfinite(n) && n > 1e-9f) return v * (1 / n);
  return {0, 0, 1};
}

std::uint8_t encode_component(float c) {
  c = std::max(c, -1.0f);
  if (c > 1) return 255;
  const float t = (c * 0.5f + 0.5f) * 255;
  const int rounded = base::saturate_cast<int>(t + with_sign_of(0.49999997f, t));
  return static_cast<std::uint8_t>(std::clamp(rounded, 0, 255));
}

}  // namespace

Vec3 oct_decode(std::uint8_t u, std::uint8_t v) {
  float x = 2 * (u / 255.0f) - 1;
  float y = 2 * (v / 255.0f) - 1;
  const float z = (1 - std::abs(x)) - std::abs(y);
  if (z < 0) {
    const float folded_x = with_sign_of(1 - std::abs(y), x);
    const float folded_y = with_sign_of(1 - std::abs(x), y);
    x = folded_x;
    y = folded_y;
  }
  return unit_or_up({x, y, z});
}

std::pair<std::uint8_t, std::uint8_t> oct_encode(Vec3 normal) {
  const Vec3 v = unit_or_up(normal);
  const float sum = (std::abs(v.x) + std::abs(v.y)) + std::abs(v.z);
  float px = v.x / sum, py = v.y / sum;
  if (v.z < 0) {
    const float folded_x = with_sign_of(1 - std::abs(py), px);
    const float folded_y = with_sign_of(1 - std::abs(px), py);
    px = folded_x;
    py = folded_y;
  }
  return {encode_component(px), encode_component(py)};
}

}  // namespace character::format
