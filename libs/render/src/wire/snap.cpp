/*
 * Finds how far a point must move along a direction to meet a skin mesh, within a snap length
 * either way. The constructor cuts the mesh into triangles and files them in a hashed grid of
 * cubic cells; a search then tests just the triangles filed near its segment. Searches write to
 * the grid's own stamps, so even a lookup changes the object.
 */
#include "render/detail/wire/snap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"

namespace render::wire::detail {
namespace {

using frame::math::cross;
using frame::math::dot;
using frame::math::Vec3;

Vec3 min_of(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 max_of(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// Möller–Trumbore along `direction` from `origin`: the distance t of the
// hit, or none when the ray is parallel or misses the triangle.
std::optional<float> ray_hit(Vec3 origin, Vec3 direction, const std::array<Vec3, 3>& triangle) {
  const Vec3 e1 = triangle[1] - triangle[0];
  const Vec3 e2 = triangle[2] - triangle[0];
  const Vec3 pv = cross(direction, e2);
  const float det = dot(e1, pv);
  if (std::abs(det) < 1e-12f) return std::nullopt;
  const float inverse = 1.0f / det;
  const Vec3 tv = origin - triangle[0];
  const float u = dot(tv, pv) * inverse;
  if (u < 0.0f || u > 1.0f) return std::nullopt;
  const Vec3 qv = cross(tv, e1);
  const float v = dot(direction, qv) * inverse;
  if (v < 0.0f || u + v > 1.0f) return std::nullopt;
  // May be negative: a triangle behind the origin counts as a hit, which lets one call search both
  // ways.
  return dot(e2, qv) * inverse;
}

}  // namespace

std::size_t SkinGrid::CellHash::operator()(const Cell& cell) const {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::int64_t part : cell) h = (h ^ static_cast<std::uint64_t>(part)) * 0x100000001b3ull;
  return static_cast<std::size_t>(h);
}

SkinGrid::SkinGrid(const Cage& skin, float snap) {
  for (const auto& polygon : skin.polygons) {
    // A fan around the first corner: a quad gives corners 0, 1, 2 and 0, 2, 3. Polygons with fewer
    // than three corners give nothing.
    for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
      triangles_.push_back({skin.vertices[polygon[0]], skin.vertices[polygon[k]], skin.vertices[polygon[k + 1]]});
    }
  }
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Vec3 low{kInf, kInf, kInf};
  Vec3 high{-kInf, -kInf, -kInf};
  for (const Vec3& v : skin.vertices) {
    low = min_of(low, v);
    high = max_of(high, v);
  }
  box_min_ = low;
  const float extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
  // Twice the snap length keeps a search along a unit direction to at most two cells per axis, if
  // it uses the same snap. The last term keeps the divisor in cell_of above zero when the mesh has
  // no extent.
  cell_ = std::max({extent / 256.0f, 2.0f * snap, 0.000001f});
  tested_.assign(triangles_.size(), 0);
  for (std::uint32_t t = 0; t < triangles_.size(); ++t) {
    const auto& tri = triangles_[t];
    // Filed under each cell its bounding box touches, so a search that reaches one of them finds
    // the triangle.
    const Cell from = cell_of(min_of(min_of(tri[0], tri[1]), tri[2]));
    const Cell to = cell_of(max_of(max_of(tri[0], tri[1]), tri[2]));
    for (std::int64_t x = from[0]; x <= to[0]; ++x) {
      for (std::int64_t y = from[1]; y <= to[1]; ++y) {
        for (std::int64_t z = from[2]; z <= to[2]; ++z) cells_[{x, y, z}].push_back(t);
      }
    }
  }
}

SkinGrid::Cell SkinGrid::cell_of(Vec3 p) const {
  const auto axis = [&](float q, float low) {
    return base::saturate_cast<std::int64_t>(std::floor((q - low) / cell_));
  };
  return {axis(p.x, box_min_.x), axis(p.y, box_min_.y), axis(p.z, box_min_.z)};
}

// The result is signed and counted in lengths of n, so n must have unit length for snap to be a
// true distance.
std::optional<float> SkinGrid::snap_distance(Vec3 p, Vec3 n, float snap) {
  ++search_;
  const Vec3 a = p - n * snap;
  const Vec3 b = p + n * snap;
  const Cell from = cell_of(min_of(a, b));
  const Cell to = cell_of(max_of(a, b));
  std::optional<float> best;
  for (std::int64_t x = from[0]; x <= to[0]; ++x) {
    for (std::int64_t y = from[1]; y <= to[1]; ++y) {
      for (std::int64_t z = from[2]; z <= to[2]; ++z) {
        const auto found = cells_.find({x, y, z});
        if (found == cells_.end()) continue;
        for (std::uint32_t t : found->second) {
          // One triangle can sit in several cells. Stamping it with this search's number skips
          // repeats without clearing the stamps between searches.
          if (tested_[t] == search_) continue;
          tested_[t] = search_;
          const auto hit = ray_hit(p, n, triangles_[t]);
          if (hit && std::abs(*hit) <= snap && (!best || std::abs(*hit) < std::abs(*best))) best = hit;
        }
      }
    }
  }
  return best;
}

}  // namespace render::wire::detail
