/*
 * Prepares gear mesh data: it derives smooth vertex normals, packs separate attribute arrays into
 * vertices, and splits a part's triangles into connected islands. The functions share no state and
 * work on the same indexed triangle lists. Index values are used without a range check, so callers
 * must pass indices that lie within `positions`.
 */
#include "render/mesh_build.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

namespace render::visuals::gear {

// Adds the raw cross product of each triangle to its three corners, so larger triangles weigh
// more: areas 2 and 1 contribute vectors of length 4 and 2. Sums are kept per index, so two
// vertices at the same place but with different indices do not share a normal.
std::vector<Vec3> vertex_normals(std::span<const Vec3> positions, std::span<const std::uint32_t> indices,
                                 const Vec3& fallback) {
  std::vector<Vec3> normals(positions.size(), Vec3{});
  // Written as `t + 2 < size` so that an empty list cannot underflow and leftover indices at the
  // end are ignored.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vec3& a = positions[indices[t]];
    const Vec3& b = positions[indices[t + 1]];
    const Vec3& c = positions[indices[t + 2]];
    const Vec3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const Vec3 e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const Vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < 3; ++i) normals[indices[t + k]][i] += n[i];
  }
  for (Vec3& n : normals) {
    const float length = std::hypot(n[0], n[1], n[2]);
    // The fallback serves vertices that no triangle uses, normals that cancel out, and sums that
    // are infinite or not a number.
    n = length > 0.0f && std::isfinite(length) ? Vec3{n[0] / length, n[1] / length, n[2] / length} : fallback;
  }
  return normals;
}

// Stops at the shorter of positions and uvs, and gives vertices without a normal a zero one. It
// adds to `out` without clearing it, so indices for a second batch must be offset by the size
// before the call.
void append_vertices(std::vector<GearVertex>& out, std::span<const Vec3> positions, std::span<const Vec3> normals,
                     std::span<const std::array<float, 2>> uvs) {
  const std::size_t count = std::min(positions.size(), uvs.size());
  for (std::size_t i = 0; i < count; ++i)
    out.push_back({positions[i], i < normals.size() ? normals[i] : Vec3{}, uvs[i]});
}

namespace {

bool glows(const PartMeta& part) {
  return std::ranges::any_of(part.emissive, [](float c) { return c > 0.0f; }) || part.emissive_group >= 0;
}

bool moving_surface(const Surface& s) {
  return s.tiles || s.behaviour == Behaviour::Disco || s.behaviour == Behaviour::Flicker ||
         s.behaviour == Behaviour::Scan || s.behaviour == Behaviour::Dissolve;
}

// Finds the representative of a set and shortens the path on the way by pointing entries at their
// grandparents. In the chain 3, 2, 1, 0 a search from 3 links 3 to 1 and ends at 0.
std::uint32_t root(std::vector<std::uint32_t>& parent, std::uint32_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

std::vector<std::vector<std::uint32_t>> split_islands(const PartMeta& part, std::span<const Vec3> positions,
                                                      std::span<const std::uint32_t> indices) {
  const std::vector<std::uint32_t> whole(indices.begin(), indices.end());
  // Parts that need no splitting come back as one island with their index list unchanged.
  if (!(part.surface.shards || (glows(part) && moving_surface(part.surface)))) return {whole};
  // Positions at the same place (to 1e-5) are one corner.
  std::map<std::tuple<long long, long long, long long>, std::uint32_t> corner_of_place;
  std::vector<std::uint32_t> corner(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // Comparing rounded places joins vertices that were split for normals or uvs. The values
    // 0.123456 and 0.123461 both round to 12346 and meet, while 0.123444 rounds to 12344 and stays
    // apart.
    const auto key = std::make_tuple(std::llround(positions[i][0] * 100000.0), std::llround(positions[i][1] * 100000.0),
                                     std::llround(positions[i][2] * 100000.0));
    // The size is taken before the insertion, so new corners are numbered 0, 1, 2 without gaps and
    // can index `parent`.
    corner[i] = corner_of_place.try_emplace(key, static_cast<std::uint32_t>(corner_of_place.size())).first->second;
  }
  std::vector<std::uint32_t> parent(corner_of_place.size());
  std::iota(parent.begin(), parent.end(), 0u);
  const std::size_t triangles = indices.size() / 3;
  for (std::size_t t = 0; t < triangles; ++t) {
    // `a` remains a root through both unions, because the other corners' roots are attached to it;
    // joining a set to itself changes nothing.
    const std::uint32_t a = root(parent, corner[indices[3 * t]]);
    parent[root(parent, corner[indices[3 * t + 1]])] = a;
    parent[root(parent, corner[indices[3 * t + 2]])] = a;
  }
  // Islands in the order of their first triangle.
  std::vector<std::vector<std::uint32_t>> islands;
  std::map<std::uint32_t, std::size_t> island_of_root;
  // Grouping needs its own pass, since roots are final only after all triangles are joined.
  // Islands keep the original index values, so they still refer to the part's vertex array.
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t r = root(parent, corner[indices[3 * t]]);
    const auto [it, fresh] = island_of_root.try_emplace(r, islands.size());
    if (fresh) islands.emplace_back();
    islands[it->second].insert(islands[it->second].end(), indices.begin() + 3 * t, indices.begin() + 3 * t + 3);
  }
  return islands;
}

}  // namespace render::visuals::gear
