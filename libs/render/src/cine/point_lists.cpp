/*
 * Moves points so that centre becomes the origin, divides them by scale, which must not be zero,
 * and pads each to four floats.
 */
#include "render/detail/cine/point_lists.hpp"

namespace render::cine {

std::vector<std::array<float, 4>> pad_vec3_to_vec4(std::span<const frame::math::Vec3> points,
                                                    frame::math::Vec3 centre, float scale, bool keep_order) {
  std::vector<std::array<float, 4>> entries;
  entries.reserve(points.size());
  for (const frame::math::Vec3& p : points) {
    const float x = (p.x - centre.x) / scale;
    const float y = (p.y - centre.y) / scale;
    const float z = (p.z - centre.z) / scale;
    // Without keep_order, y and z trade places: (1, 2, 3) becomes (1, 3, 2, 0).
    entries.push_back(keep_order ? std::array{x, y, z, 0.0f} : std::array{x, z, y, 0.0f});
  }
  return entries;
}

}  // namespace render::cine
