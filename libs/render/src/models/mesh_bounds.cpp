// The bounds of a loaded model and the anchors of its pieces.
#include <algorithm>
#include <cmath>
#include <limits>

#include "render/detail/models/model_meshes.hpp"

namespace render::models {
namespace {

using frame::math::Vec3;

constexpr float kSmallestRadius = 1e-6f;
constexpr Vec3 kUp{0, 1, 0};

// Vertex `base + index`, or the origin when that is not a vertex.
Vec3 corner(std::span<const models::Vertex> vertices, std::int32_t base, std::uint32_t index) {
  // The sum is taken in signed 64 bits so that a negative base cannot wrap: base -2 with index 1
  // gives -1, which the next line turns into the origin.
  const std::int64_t at = std::int64_t{base} + index;
  if (at < 0 || static_cast<std::uint64_t>(at) >= vertices.size()) return {};
  return frame::math::vec3(vertices[static_cast<std::size_t>(at)].position);
}

}  // namespace

models::Placement mesh_bounds(std::span<const models::Vertex> vertices) {
  // With no vertices the box would stay at infinity and its middle would be NaN.
  if (vertices.empty()) return {{}, kSmallestRadius};
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::array<float, 3> low{kInf, kInf, kInf}, high{-kInf, -kInf, -kInf};
  for (const models::Vertex& v : vertices)
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], v.position[i]);
      high[i] = std::max(high[i], v.position[i]);
    }
  const std::array<float, 3> center{(low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f};
  float radius = 0.0f;
  for (const models::Vertex& v : vertices) {
    const float d = frame::math::length(frame::math::vec3(v.position) - frame::math::vec3(center));
    if (d > radius) radius = d;  // false for NaN
  }
  return {center, radius > kSmallestRadius ? radius : kSmallestRadius};
}

Anchor piece_anchor(std::span<const models::Vertex> vertices, std::int32_t base_vertex,
                    std::span<const std::uint32_t> indices) {
  // A trailing partial triangle is dropped: 8 indices give 6.
  const std::size_t whole = indices.size() / 3 * 3;
  Vec3 centroids{}, normals{};
  float total = 0.0f;
  std::optional<Vec3> reference;
  for (std::size_t t = 0; t < whole; t += 3) {
    const Vec3 a = corner(vertices, base_vertex, indices[t]), b = corner(vertices, base_vertex, indices[t + 1]),
               c = corner(vertices, base_vertex, indices[t + 2]);
    Vec3 normal = frame::math::cross(b - a, c - a);
    const float weight = frame::math::length(normal);
    // Written as a negated test so that a NaN area is skipped along with a degenerate one.
    if (!(weight > 1e-12f)) continue;
    // The first usable triangle fixes the side; later normals facing away from it are flipped, so
    // the two faces of a thin sheet add up instead of cancelling.
    if (!reference)
      reference = normal * (1.0f / weight);
    else if (frame::math::dot(normal, *reference) < 0.0f)
      normal = -normal;
    // The cross product's length is twice the area. That factor is in `total` as well and drops
    // out, leaving an area-weighted mean.
    centroids = centroids + (a + b + c) * (weight / 3.0f);
    total += weight;
    normals = normals + normal;
  }
  if (total > 0.0f) return {centroids * (1.0f / total), frame::math::normalize_or(normals, kUp)};
  // No triangle has a usable area, so take the plain mean of the indexed corners. The max turns an
  // empty index list into the origin instead of a division by zero.
  Vec3 sum{};
  for (const std::uint32_t index : indices) sum = sum + corner(vertices, base_vertex, index);
  return {sum * (1.0f / static_cast<float>(std::max<std::size_t>(indices.size(), 1))), kUp};
}

}  // namespace render::models
