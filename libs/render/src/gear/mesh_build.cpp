/*
 * Prepares the geometry of a gear part: it computes vertex normals, appends vertices and splits an
 * index list into islands of connected triangles. The split joins vertices in a union-find, first
 * those at the same quantised place and then those of the same triangle. It then gathers the
 * triangles by set and passes the islands through the cap.
 */
#include "render/detail/gear/mesh_build.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "base/numeric.hpp"
#include "render/detail/gear/island_cap.hpp"

namespace render::gear {

// Every index must be below positions.size(). One or two indices left over at the end are ignored.
std::vector<Vec3> vertex_normals(std::span<const Vec3> positions, std::span<const std::uint32_t> indices,
                                 const Vec3& fallback) {
  std::vector<Vec3> normals(positions.size(), Vec3{});
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vec3& a = positions[indices[t]];
    const Vec3& b = positions[indices[t + 1]];
    const Vec3& c = positions[indices[t + 2]];
    const Vec3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const Vec3 e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product keeps its length, twice the triangle's area, so larger triangles weigh
    // more. Perpendicular edges of length 1 add a normal of length 1, edges of length 2 one of
    // length 4.
    const Vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < 3; ++i) normals[indices[t + k]][i] += n[i];
  }
  for (Vec3& n : normals) {
    const float length = std::hypot(n[0], n[1], n[2]);
    // The fallback serves vertices that no triangle uses, those whose contributions cancel out,
    // and sums that are not finite.
    n = length > 0.0f && std::isfinite(length) ? Vec3{n[0] / length, n[1] / length, n[2] / length} : fallback;
  }
  return normals;
}

void append_vertices(std::vector<GearVertex>& out, std::span<const Vec3> positions, std::span<const Vec3> normals,
                     std::span<const std::array<float, 2>> uvs) {
  // The shorter of positions and uvs sets the count; a vertex without a normal gets a zero one.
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

// A position quantised to 0.00001 on signed 64-bit keys.
using PlaceKey = std::array<std::int64_t, 3>;

struct PlaceKeyHash {
  std::size_t operator()(const PlaceKey& key) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The hash only narrows the search: the map still compares whole keys, so a collision costs
    // time but joins nothing.
    for (std::int64_t part : key) h = (h ^ static_cast<std::uint64_t>(part)) * 0x100000001b3ull;
    return static_cast<std::size_t>(h);
  }
};

// A coordinate of 0.1234567 becomes 12346. Rounding splits close neighbours at a cell edge:
// 0.000004 goes to 0 and 0.000006 to 1.
PlaceKey place_key(const Vec3& p) {
  const auto quantise = [](float c) { return base::saturate_cast<std::int64_t>(std::round(c * 100000.0f)); };
  return {quantise(p[0]), quantise(p[1]), quantise(p[2])};
}

// Union-find over vertex indices, finding with path halving.
class Sets {
 public:
  explicit Sets(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0u); }
  std::uint32_t find(std::uint32_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  // Hangs the root of b below the root of a; if both are already in one set, nothing changes.
  void join(std::uint32_t a, std::uint32_t b) { parent_[find(b)] = find(a); }

 private:
  std::vector<std::uint32_t> parent_;
};

}  // namespace

std::vector<std::vector<std::uint32_t>> split_islands(const PartMeta& part, std::span<const Vec3> positions,
                                                      std::span<const std::uint32_t> indices, const OnceLog& once_log) {
  // Shards always split. Any other part must both glow and have one of the moving surfaces.
  const bool splits = part.surface.shards || (glows(part) && moving_surface(part.surface));
  // The loaders refuse an index past the positions; one that still arrives leaves the primitive whole.
  const bool addressable = std::ranges::all_of(indices, [&](std::uint32_t i) { return i < positions.size(); });
  // An empty index list gives one empty island here, but no island at all on the path below.
  if (!splits || !addressable) return {std::vector<std::uint32_t>(indices.begin(), indices.end())};
  // 32-bit indices reach no position beyond these.
  const auto reachable =
      static_cast<std::uint32_t>(std::min<std::size_t>(positions.size(), std::numeric_limits<std::uint32_t>::max()));
  Sets sets(reachable);
  std::unordered_map<PlaceKey, std::uint32_t, PlaceKeyHash> first_at;
  first_at.reserve(reachable);
  for (std::uint32_t i = 0; i < reachable; ++i) {
    // The first vertex at a place stands for it and later ones join its set. Triangles 0 1 2 and 3
    // 4 5 therefore form one island when positions 0 and 3 coincide, even though they share no
    // index.
    const auto [at, fresh] = first_at.try_emplace(place_key(positions[i]), i);
    if (!fresh) sets.join(at->second, i);
  }
  const std::size_t triangles = indices.size() / 3;
  for (std::size_t t = 0; t < triangles; ++t) {
    sets.join(indices[3 * t], indices[3 * t + 1]);
    sets.join(indices[3 * t], indices[3 * t + 2]);
  }
  Islands islands;
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> island_of_set(reachable, kNone);
  for (std::size_t t = 0; t < triangles; ++t) {
    // Islands are numbered by their first triangle in index order. The hash map is never iterated,
    // so its order cannot affect the numbering, from which read_primitive derives the island
    // seeds.
    std::size_t& island = island_of_set[sets.find(indices[3 * t])];
    if (island == kNone) {
      island = islands.size();
      islands.emplace_back();
    }
    islands[island].insert(islands[island].end(), indices.begin() + 3 * t, indices.begin() + 3 * t + 3);
  }
  return cap_islands(fmt::format("node {}", part.node_name), std::move(islands), once_log);
}

}  // namespace render::gear
