/*
 * Sorts face coordinates into regions, picks the instance records to keep, and merges points that
 * round to the same five decimals into shared vertices. The merge compares points before scaling.
 * The caller's map holds the index each key was given, so a map and its vertex list must be
 * carried together from one call to the next.
 */
#include "render/detail/wire/points.hpp"

#include <cmath>

#include "base/numeric.hpp"

namespace render::wire {
namespace {

using frame::math::Vec3;

std::int32_t quantise(float coordinate) {
  return base::saturate_cast<std::int32_t>(std::round(coordinate * 100000.0f));
}

// A float rounded down to an unsigned count; negative values and NaN give 0.
std::uint64_t whole(float value) { return base::saturate_cast<std::uint64_t>(std::floor(value)); }

bool inside_ellipse(float u, float v, float cu, float cv, float ru, float rv) {
  const float a = (u - cu) / ru;
  const float b = (v - cv) / rv;
  return a * a + b * b < 1.0f;
}

}  // namespace

// The first match wins, so the order matters: (0.31, 0.2) lies inside an eye ellipse and also
// beyond 0.3, and comes out as Eyes, not Temples.
Region face_region(float u, float v) {
  if (v < -0.5f) return Region::Neck;
  if (std::abs(u) < 0.14f && v < -0.4f) return Region::Chin;
  if (inside_ellipse(u, v, 0.0f, -0.185f, 0.18f, 0.08f)) return Region::Lips;
  if (inside_ellipse(u, v, 0.21f, 0.195f, 0.12f, 0.07f) || inside_ellipse(u, v, -0.21f, 0.195f, 0.12f, 0.07f)) {
    return Region::Eyes;
  }
  if (std::abs(u) > 0.3f && 0.08f <= v && v < 0.4f) return Region::Temples;
  return Region::None;
}

WeldKey weld_key(Vec3 p) { return {quantise(p.x), quantise(p.y), quantise(p.z)}; }

std::size_t WeldKeyHash::operator()(const WeldKey& key) const {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::int32_t part : key) h = (h ^ static_cast<std::uint32_t>(part)) * 0x100000001b3ull;
  return static_cast<std::size_t>(h);
}

std::vector<std::uint32_t> weld_points(std::span<const Vec3> points, float scale, Vec3 offset, WeldMap& map,
                                       std::vector<Vec3>& vertices) {
  std::vector<std::uint32_t> indices;
  indices.reserve(points.size());
  for (const Vec3& p : points) {
    // The list's size before the push is the index a new vertex will get. A repeated key keeps its
    // first index, and the first point's position stands for all that share the key.
    const auto [at, added] = map.try_emplace(weld_key(p), static_cast<std::uint32_t>(vertices.size()));
    if (added) vertices.push_back(p * scale + offset);
    indices.push_back(at->second);
  }
  return indices;
}

std::vector<std::size_t> wire_points(std::span<const WireInst> records, Vec3 centre, float scale) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const WireInst& r = records[i];
    const std::uint64_t kind = base::saturate_cast<std::uint64_t>(r.b[3] + 0.5f);
    // The 0.001 lifts values just under a multiple of 16: 63.99 gives 4.0004, so band 4, which is
    // kept.
    const std::uint64_t band = whole(r.na[3] * 0.0625f + 0.001f);
    if (kind != 1 || (band >= 1 && band <= 3)) continue;
    const float dx = (r.a[0] - centre.x) / scale;
    const float dy = (r.a[1] - centre.y) / scale;
    const float dz = (r.a[2] - centre.z) / scale;
    if (dy > -0.45f && (std::abs(dx) >= 0.32f || dz <= -0.45f)) kept.push_back(i);
  }
  return kept;
}

}  // namespace render::wire
