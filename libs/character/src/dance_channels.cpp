#include "dance_channels.hpp"

#include <bit>
#include <cmath>

namespace character::dance::detail {

math::Quat rotation_from_vector(std::int16_t x, std::int16_t y, std::int16_t z, std::uint8_t exponent) {
  // The f32 nearest 32767 / pi; dividing it by 2^exponent only lowers its exponent.
  const float steps_per_radian = std::ldexp(std::bit_cast<float>(0x4622F83Du), -exponent);
  const math::Vec3 v{x / steps_per_radian, y / steps_per_radian, z / steps_per_radian};
  const float angle = math::length(v);
  if (angle < 1e-9f) return math::Quat::identity();
  const float s = std::sin(angle / 2);
  return {v.x / angle * s, v.y / angle * s, v.z / angle * s, std::cos(angle / 2)};
}

}  // namespace character::dance::detail
